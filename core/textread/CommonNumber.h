// The shape nearly every number of a data file has, [+-]digits[.digits]
// [e[+-]digits], recognised eight bytes at a time and converted with
// fast_float.  It is only a short cut: whatever it takes it takes exactly as
// the item machine (FloatItem.h) would, to the same bits, and whatever it is
// not sure of it leaves, untouched, for that machine.
//
// Every function here reads up to 16 bytes past the position it looks at, so
// the text must be followed by at least kPadding bytes that are not digits
// (zeros will do); those bytes end every run.  ConvertPlainDecimal also
// reads up to 16 bytes before the token, whatever they hold.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <fast_float/fast_float.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvan::common_number {

static_assert(std::endian::native == std::endian::little, "the byte masks read little-endian");

constexpr size_t kPadding = 16;
// ConvertPlainDecimal also reads up to 16 bytes before a token: the text
// must be readable that far before its start (any values).
constexpr size_t kPaddingBefore = 16;

// Longer numbers are rare and left to the item machine, which is exact for
// any length and any exponent; this keeps the short cut to what it is sure
// of.
constexpr int kMaxDigits = 100;
constexpr int kMaxExponentDigits = 5;
constexpr ptrdiff_t kMaxLength = 128;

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

// The common-shape number at p, as ScanCommon finds it: its end, and a
// power of ten its size lies below.
struct CommonShape {
  const char* end;
  int magnitude;
};

// If the text at p begins with the common shape, fills shape and returns
// true.  Its end is only the number's end if a blank follows it or the text
// ends there, as the item machine would go on: the caller looks.
inline bool ScanCommon(const char* p, CommonShape& shape) {
  const char* q = p + (*p == '-' || *p == '+');
  const char* const digits = q;
  q = SkipDigits(q);
  const int whole = static_cast<int>(q - digits);
  int fraction = 0;
  if (*q == '.') {
    const char* const first = ++q;
    q = SkipDigits(q);
    fraction = static_cast<int>(q - first);
  }
  if (whole + fraction == 0 || whole + fraction > kMaxDigits) return false;
  shape.magnitude = whole;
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
    shape.magnitude += negative ? -exponent : exponent;
    q = e;
  }
  shape.end = q;
  return true;
}

// Whether the token [p, end) is a plain decimal of at most 16 bytes: an
// optional "-", then digits with at most one "." among them, at least one
// digit.  If so, point is set to the bit of the "." (bit i for byte p[i]),
// or to 0 when there is none.  False says only that the token needs the
// full scan.  Reads 16 bytes at p.
inline bool FindPlainDecimal(const char* p, const char* end, unsigned& point) {
#if defined(__SSE2__)
  const ptrdiff_t length = end - p;
  if (length > 16) return false;
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i fromZero = _mm_sub_epi8(v, _mm_set1_epi8('0'));
  const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(fromZero, _mm_set1_epi8(9)), fromZero);
  const unsigned digits = static_cast<unsigned>(_mm_movemask_epi8(digit));
  const unsigned dots =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('.'))));
  const unsigned token = (1u << length) - 1;
  point = token & ~digits & ~static_cast<unsigned>(*p == '-');
  return (token & digits) != 0 && (point & ~dots) == 0 && (point & (point - 1)) == 0;
#else
  (void)p;
  (void)end;
  (void)point;
  return false;
#endif
}

// Nearly every number of a data file is a plain decimal, and each is one
// number of the common shape, finite (it lies below 10^16), so the counting
// pass takes it on this one look at all its bytes at once.
inline bool IsPlainDecimal(const char* p, const char* end) {
  unsigned point;
  return FindPlainDecimal(p, end, point);
}

#if defined(__SSE2__)
namespace detail {

// Sixteen zeros, then sixteen ones: the 16 bytes at kTail + n are zero
// below byte 16 - n and all ones from there, a mask of the last n bytes.
alignas(64) inline constexpr uint8_t kTail[32] = {
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

inline __m128i LastBytes(int n) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(kTail + n));
}

// The value of 16 digit values (0..9), byte 15 the units, byte 0 the
// highest: pairs, then fours, then eights, each a multiply-add.
inline uint64_t SixteenDigits(__m128i digits) {
  const __m128i tens = _mm_and_si128(digits, _mm_set1_epi16(0x00FF));
  const __m128i units = _mm_srli_epi16(digits, 8);
  const __m128i pairs = _mm_add_epi16(_mm_mullo_epi16(tens, _mm_set1_epi16(10)), units);
  const __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(100 | (1 << 16)));
  const __m128i packed = _mm_packs_epi32(fours, fours);  // at most 9999: no saturation
  const __m128i eights = _mm_madd_epi16(packed, _mm_set1_epi32(10000 | (1 << 16)));
  const auto high = static_cast<uint32_t>(_mm_cvtsi128_si32(eights));
  const auto low = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(eights, 4)));
  return uint64_t{high} * 100000000 + low;
}

}  // namespace detail
#endif

// Converts the token [p, end) when it is a plain decimal (IsPlainDecimal)
// with at most eight digits on either side of the point, the shape of
// nearly every number of a data file; false leaves it to ConvertCommon.
// The digits w are exact in a double, and w times the double nearest
// 10^-k (k digits after the point) lies within two units of the double's
// last place of the number (two roundings of at most half a unit each, in
// relative terms).  Rounding that product to single precision gives the
// single nearest the number unless a point halfway between two singles
// lies that close to it: the product's 29 bits below a single's last one
// then read about 1 and zeros, and that rare case is refused.  (A product
// is quicker than the correctly rounded quotient w / 10^k.)
// The 16 bytes that end at end are read at once, the token at their top,
// so that its digits stand where their powers of ten are fixed; the digits
// before the point move up one byte to close the gap.  Reads the 16 bytes
// before end, which may begin before p: the text must be readable there
// (kPaddingBefore bytes before its start).
inline bool ConvertPlainDecimal(const char* p, const char* end, float& value) {
#if defined(__SSE2__)
  static constexpr double kInversePowers[] = {1e-0, 1e-1, 1e-2, 1e-3, 1e-4,
                                              1e-5, 1e-6, 1e-7, 1e-8};
  const ptrdiff_t length = end - p;
  if (length > 16) return false;
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16));
  const __m128i fromZero = _mm_sub_epi8(v, _mm_set1_epi8('0'));
  const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(fromZero, _mm_set1_epi8(9)), fromZero);
  const unsigned digits = static_cast<unsigned>(_mm_movemask_epi8(digit));
  const unsigned dots =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('.'))));
  const int first = 16 - static_cast<int>(length);  // the token's first byte
  const unsigned token = 0xFFFFu & (0xFFFFu << first);
  const bool negative = *p == '-';
  const unsigned point = token & ~digits & ~(static_cast<unsigned>(negative) << first);
  if ((token & digits) == 0 || (point & ~dots) != 0 || (point & (point - 1)) != 0) return false;
  const int at = point != 0 ? std::countr_zero(point) : 16;
  const int whole = at - first - negative;
  const int fraction = point != 0 ? 15 - at : 0;
  if (whole > 8 || fraction > 8) return false;
  const __m128i inToken =
      _mm_and_si128(fromZero, _mm_and_si128(digit, detail::LastBytes(static_cast<int>(length))));
  __m128i aligned = inToken;
  if (point != 0) {
    const __m128i fromPoint = detail::LastBytes(16 - at);
    aligned = _mm_or_si128(_mm_and_si128(fromPoint, inToken),
                           _mm_slli_si128(_mm_andnot_si128(fromPoint, inToken), 1));
  }
  const uint64_t w = detail::SixteenDigits(aligned);
  if (w > (uint64_t{1} << 53)) return false;
  const double near = static_cast<double>(w) * kInversePowers[fraction];
  const uint64_t below = std::bit_cast<uint64_t>(near) & 0x1FFFFFFF;
  constexpr uint64_t kHalfway = 0x10000000;
  constexpr uint64_t kMargin = 3;
  if (below - (kHalfway - kMargin) <= 2 * kMargin) return false;
  value = static_cast<float>(negative ? -near : near);
  return true;
#else
  (void)p;
  (void)end;
  (void)value;
  return false;
#endif
}

// Converts the token [p, end) when it is one number of the common shape,
// finite in single precision; false otherwise, and the item machine then
// takes the token.  fast_float reads the shape (but no "+" in front) and
// rounds correctly from the text, as the item machine does, and a value too
// small for a subnormal becomes a zero of its sign in both: the bits agree.
// Its other forms, "inf" and "nan", are not finite.
inline bool ConvertCommon(const char* p, const char* end, float& value) {
  if (end - p > kMaxLength || (*p == '+' && *++p == '-')) return false;
  const auto result = fast_float::from_chars(p, end, value);
  return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

}  // namespace corvan::common_number
