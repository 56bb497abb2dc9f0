// The shape nearly every number of a data file has, [+-]digits[.digits]
// [e[+-]digits], recognised eight bytes at a time and converted with one
// double operation or with fast_float.  It is only a short cut: whatever it takes it
// takes exactly as the item machine (FloatItem.h) would, to the same bits,
// and whatever it is not sure of it leaves, untouched, for that machine.
//
// Every function here reads up to 8 bytes past the position it looks at, so
// the text must be followed by at least kPadding bytes that are not digits
// (zeros will do); those bytes end every run.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <fast_float/fast_float.h>

namespace corvan::common_number {

static_assert(std::endian::native == std::endian::little, "the byte masks read little-endian");

constexpr size_t kPadding = 8;

// Longer numbers are rare and left to the item machine, which is exact for
// any length; this keeps the short cut to what it is sure of.
constexpr int kMaxDigits = 100;
constexpr int kMaxExponentDigits = 5;

// Above 10^38 a value may round beyond the largest float (3.4e38), so only
// there must the counting pass convert to know a number finite.
constexpr int kSafeMagnitude = 38;

// The blanks of "%f": isspace in the C locale.
inline bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

inline uint64_t Load8(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

constexpr uint64_t kOnes = 0x0101010101010101;
constexpr uint64_t kHigh = 0x8080808080808080;
constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;

// The high bit of each byte of v that is not a decimal digit.
inline uint64_t NonDigits(uint64_t v) {
  const uint64_t x = v ^ (kOnes * '0');  // a digit becomes 0..9
  return (((x & kLow7) + kOnes * (0x80 - 10)) | x) & kHigh;
}

inline const char* SkipDigits(const char* p) {
  for (;; p += 8) {
    if (const uint64_t stop = NonDigits(Load8(p))) return p + (std::countr_zero(stop) >> 3);
  }
}

// The value of the first count (0 to 8) digits of v, digits already less
// '0'.  The digits are moved to the top so that the bytes below are leading
// zeros, then combined in pairs, fours and eights.
inline uint64_t DigitsValue(uint64_t v, int count) {
  // Two shifts, as one of 64 (no digits) would be undefined.
  const int shift = 8 * (8 - count);
  v = (v << (shift - (shift != 0))) << (shift != 0);
  v = v * 10 + (v >> 8);
  constexpr uint64_t kMask = 0x000000FF000000FF;
  constexpr uint64_t kMul1 = 100 + (uint64_t{1000000} << 32);
  constexpr uint64_t kMul2 = 1 + (uint64_t{10000} << 32);
  return (((v & kMask) * kMul1) + (((v >> 16) & kMask) * kMul2)) >> 32;
}

constexpr uint64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000,
                                     100000000};

// Skips the run of digits at p and, when kValue, appends them to mantissa,
// which wraps when the run is long: the caller trusts it only for at most
// 19 digits.
template <bool kValue>
inline const char* TakeDigits(const char* p, uint64_t& mantissa) {
  if constexpr (!kValue) return SkipDigits(p);
  for (;; p += 8) {
    const uint64_t v = Load8(p);
    const uint64_t stop = NonDigits(v);
    const int count = stop ? std::countr_zero(stop) >> 3 : 8;
    // A byte below '0' borrows from the one after it, never from one before.
    mantissa = mantissa * kPowersOfTen[count] + DigitsValue(v - kOnes * '0', count);
    if (stop) return p + count;
  }
}

// The common-shape number at p, as ScanCommon finds it: its end, how many
// digits it has and their value, the power of ten that scales them, and the
// power of ten its size lies below.
struct CommonShape {
  const char* end;
  bool negative;
  int digits;
  uint64_t mantissa;  // exact while digits <= 19
  int power;
  int magnitude;
};

// If the text at p begins with the common shape, fills shape and returns
// true; the mantissa only when kValue.  Its end is only the number's end if a blank follows it or the text
// ends there, as the item machine would go on: the caller looks.
template <bool kValue>
inline bool ScanCommon(const char* p, CommonShape& shape) {
  shape.negative = *p == '-';
  const char* q = p + (shape.negative || *p == '+');
  const char* const digits = q;
  shape.mantissa = 0;
  q = TakeDigits<kValue>(q, shape.mantissa);
  const int whole = static_cast<int>(q - digits);
  int fraction = 0;
  if (*q == '.') {
    const char* const first = ++q;
    q = TakeDigits<kValue>(q, shape.mantissa);
    fraction = static_cast<int>(q - first);
  }
  shape.digits = whole + fraction;
  if (shape.digits == 0 || shape.digits > kMaxDigits) return false;
  shape.magnitude = whole;
  shape.power = -fraction;
  if ((*q | 0x20) == 'e') {
    const char* e = q + 1;
    const bool negative = *e == '-';
    e += negative || *e == '+';
    const char* const first = e;
    e = SkipDigits(e);
    const int count = static_cast<int>(e - first);
    if (count == 0 || count > kMaxExponentDigits) return false;
    int exponent = 0;
    for (const char* d = first; d != e; ++d) exponent = exponent * 10 + (*d - '0');
    if (negative) exponent = -exponent;
    shape.magnitude += exponent;
    shape.power += exponent;
    q = e;
  }
  shape.end = q;
  return true;
}

// Converts the common-shape number [p, end) with fast_float, which rounds
// correctly from the text; false when the value is not finite in single
// precision, which the item machine then reports.
inline bool ConvertText(const char* p, const char* end, float& value) {
  p += *p == '+';
  const auto result = fast_float::from_chars(p, end, value);
  return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

// Converts the common-shape number [p, shape.end) that ScanCommon<true>
// found; false as ConvertText.
//
// Most data come with at most 19 digits and a small exponent: "12.5",
// "-0.0731", "2999.123456".  Then the digits form an integer D below 2^53
// and 10^|power| is a double exactly (5^22 < 2^53), so one double operation
// rounds the exact value once, to the double r next to it, which lies well
// inside the normal float range.  Rounding r to float then gives the float
// next to the exact value, unless r sits exactly halfway between two floats:
// no such halfway point lies strictly between the exact value and r, as
// halfway points are doubles themselves.  That case, and every other number,
// goes to fast_float.  The item
// machine rounds correctly too, and a value too small for a subnormal
// becomes a zero of its sign in both: the bits agree.
inline bool ConvertCommon(const char* p, const CommonShape& shape, float& value) {
  static constexpr double kExactPowers[] = {
      1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (shape.digits <= 19 && shape.mantissa <= (uint64_t{1} << 53) && shape.power >= -22 &&
      shape.power <= 22) {
    const double exact = static_cast<double>(shape.mantissa);
    const double rounded =
        shape.power < 0 ? exact / kExactPowers[-shape.power] : exact * kExactPowers[shape.power];
    // The 29 bits a double has beyond a float: a 1 and 28 zeros is halfway.
    constexpr uint64_t kBeyondFloat = (uint64_t{1} << 29) - 1;
    if ((std::bit_cast<uint64_t>(rounded) & kBeyondFloat) != uint64_t{1} << 28) {
      value = static_cast<float>(shape.negative ? -rounded : rounded);
      return true;
    }
  }
  return ConvertText(p, shape.end, value);
}

}  // namespace corvan::common_number
