// The plain-decimal conversion as it was before it read the whole token in
// one vector: the whole part and the fraction converted apart, eight bytes
// at a time.  Frozen here as the oracle of the one in CommonNumber.h, which
// must take and refuse the same tokens and give the same bits.
#pragma once

#include <bit>
#include <cstdint>

#include "CommonNumber.h"

namespace corvan::reference {

// The value of the n (0..8) digits at p: the bytes after them are shifted
// out, and the zeros shifted in are leading zeros.
inline uint64_t EightDigits(const char* p, int n) {
  using common_number::kOnes;
  const uint64_t fromZero = common_number::Load8(p) - kOnes * '0';
  const int shift = 4 * (8 - n);  // twice, as n = 0 shifts out all 64 bits
  uint64_t v = (fromZero << shift) << shift;
  v = v * 10 + (v >> 8);
  v = ((v & 0x000000FF000000FF) * (100 + (1000000ULL << 32)) +
       ((v >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32))) >>
      32;
  return static_cast<uint32_t>(v);
}

inline bool ConvertPlainDecimal(const char* p, const char* end, float& value) {
  static constexpr uint64_t kPowers[] = {1,      10,      100,      1000,     10000,
                                         100000, 1000000, 10000000, 100000000};
  static constexpr double kInversePowers[] = {1e-0, 1e-1, 1e-2, 1e-3, 1e-4,
                                              1e-5, 1e-6, 1e-7, 1e-8};
  unsigned pointBit;
  if (!common_number::FindPlainDecimal(p, end, pointBit)) return false;
  const bool negative = *p == '-';
  const int length = static_cast<int>(end - p);
  const int point = pointBit != 0 ? std::countr_zero(pointBit) : length;
  const int whole = point - negative;
  const int fraction = pointBit != 0 ? length - point - 1 : 0;
  if (whole > 8 || fraction > 8) return false;
  const char* const fractionDigits = pointBit != 0 ? p + point + 1 : end;
  const uint64_t w = EightDigits(p + negative, whole) * kPowers[fraction] +
                     EightDigits(fractionDigits, fraction);
  if (w > (uint64_t{1} << 53)) return false;
  const double near = static_cast<double>(w) * kInversePowers[fraction];
  const uint64_t below = std::bit_cast<uint64_t>(near) & 0x1FFFFFFF;
  constexpr uint64_t kHalfway = 0x10000000;
  constexpr uint64_t kMargin = 3;
  if (below - (kHalfway - kMargin) <= 2 * kMargin) return false;
  value = static_cast<float>(negative ? -near : near);
  return true;
}

}  // namespace corvan::reference
