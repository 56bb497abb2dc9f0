// The line nearly every data file is made of, two short plain decimals and
// the blanks after each ("12.345670 -0.284741\n"), read in one look at the
// 32 bytes where the first begins: the blanks there say where both numbers
// end and where the text goes on, so that the next look can start before
// these numbers are converted, and the digits of both are summed in one
// vector (ConvertPlainTwo).  The delimited reader's plain line ("x,y\n")
// has a look of its own (ReadPlainDelimitedPair), which ends the fields
// at its separators instead of blanks.  Like CommonNumber.h it is only a
// short cut: what it takes it takes to the bits the item machine
// (FloatItem.h) gives, and whatever else it meets it refuses, leaving the
// text untouched for the reader's token-at-a-time road.
//
// The functions here read up to kReadPast bytes from the position they
// look at, whatever those bytes hold; a byte there that is neither a blank
// nor part of a number (the zeros after a chunk) ends the text for them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "CommonNumber.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvan::plain_pair {

constexpr size_t kReadPast = 48;

#if defined(__SSE2__)
namespace detail {

// The bytes the look compares with, sixteen of each.  They are defined in
// PlainPair.cpp, out of the compiler's sight where it inlines the look, so
// that it reads each from memory as an operand instead of building it
// again in a register on every look, as it does where it knows them.
struct LookBytes {
  alignas(16) uint8_t tab[16];
  alignas(16) uint8_t controls[16];  // the blanks from tab to carriage return, less one
  alignas(16) uint8_t space[16];
  alignas(16) uint8_t zero[16];
  alignas(16) uint8_t nine[16];
  alignas(16) uint8_t point[16];
  alignas(16) uint8_t lowBytes[16];  // the low byte of each 16-bit lane
};
extern const LookBytes kLookBytes;

inline __m128i Bytes(const uint8_t (&bytes)[16]) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
}

// Bit i set where byte i of v is a blank of "%f" (common_number::IsBlank).
inline unsigned BlankBits(__m128i v) {
  const __m128i fromTab = _mm_sub_epi8(v, Bytes(kLookBytes.tab));
  const __m128i control =
      _mm_cmpeq_epi8(_mm_min_epu8(fromTab, Bytes(kLookBytes.controls)), fromTab);
  const __m128i blank = _mm_or_si128(_mm_cmpeq_epi8(v, Bytes(kLookBytes.space)), control);
  return static_cast<unsigned>(_mm_movemask_epi8(blank));
}

// Bit i set where byte i of v ends a field of a delimited line: the
// separator, a line end, a carriage return or a quote.
inline uint32_t StopBits(__m128i v, char separator) {
  const __m128i stop = _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(separator)),
                   _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))),
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(v, _mm_set1_epi8('"'))));
  return static_cast<uint32_t>(_mm_movemask_epi8(stop));
}

// Sixteen bytes of ones, then sixteen zeros: the 16 bytes that end n bytes
// into kHead + 16 are a mask of the first n bytes.
alignas(64) inline constexpr uint8_t kHead[32] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0};

inline __m128i FirstBytes(int n) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(kHead + 16 - n));
}

// Whether the token of length (1 to 9) bytes at the start of v is a plain
// decimal of at most eight bytes besides the point: an optional "-"
// (negative says whether the first byte is one), digits with at most one
// "." among them, at least one digit.  If so, digits gets its digit values
// in bytes 0 to 7, the point left out and the units in byte point - 1,
// zeros elsewhere in those eight bytes; and point gets the byte the "."
// stands in, or length when there is none, which is at most 8.  digits
// may hold anything beyond byte 7.
inline bool AlignPlain(__m128i v, int length, unsigned negative, __m128i& digits, int& point) {
  const __m128i fromZero = _mm_sub_epi8(v, Bytes(kLookBytes.zero));
  const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(fromZero, Bytes(kLookBytes.nine)), fromZero);
  const unsigned digitBits = static_cast<unsigned>(_mm_movemask_epi8(digit));
  const unsigned end = 1u << length;
  const unsigned token = end - 1;
  if ((token & digitBits) == 0) return false;
  // Every byte that is no digit, but for the sign, must be the one ".".
  const unsigned dot = token & ~digitBits & ~negative;
  const unsigned dotBits =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, Bytes(kLookBytes.point))));
  if (((dot & ~dotBits) | (dot & (dot - 1))) != 0) return false;
  // Eight bytes besides the point: the sign stands for a leading zero.
  point = std::countr_zero(dot | end);
  if (point > 8) return false;
  const __m128i inToken = _mm_and_si128(_mm_and_si128(fromZero, digit), FirstBytes(length));
  // The digits after the point move down one byte, over the point.
  const __m128i before = FirstBytes(point);
  digits = _mm_or_si128(_mm_and_si128(before, inToken),
                        _mm_srli_si128(_mm_andnot_si128(before, inToken), 1));
  return true;
}

// The values of the two groups of eight digit values (0..9) in bytes 0-7
// and 8-15, byte 7 and byte 15 the units: pairs, fours, then eights, each
// a multiply-add, as common_number's SixteenDigits forms them.
inline void TwoEightDigits(__m128i digits, uint32_t& low, uint32_t& high) {
  const __m128i tens = _mm_and_si128(digits, Bytes(kLookBytes.lowBytes));
  const __m128i units = _mm_srli_epi16(digits, 8);
  const __m128i pairs = _mm_add_epi16(_mm_mullo_epi16(tens, _mm_set1_epi16(10)), units);
  const __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(100 | (1 << 16)));
  const __m128i packed = _mm_packs_epi32(fours, fours);  // at most 9999: no saturation
  const __m128i eights = _mm_madd_epi16(packed, _mm_set1_epi32(10000 | (1 << 16)));
  low = static_cast<uint32_t>(_mm_cvtsi128_si32(eights));
  high = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(eights, 4)));
}

// The double nearest 10^(point - 8), for point 0 to 8, then the same
// negative: entry 2 * point + negative.
alignas(64) inline constexpr double kScales[18] = {1e-8, -1e-8, 1e-7, -1e-7, 1e-6, -1e-6,
                                                   1e-5, -1e-5, 1e-4, -1e-4, 1e-3, -1e-3,
                                                   1e-2, -1e-2, 1e-1, -1e-1, 1e-0, -1e-0};

// The eight digits w with the point's byte and the sign, as the double
// near the number; false when that double lies so near a point halfway
// between two singles that it might round to the wrong one.  w is exact
// in a double, and w times the double nearest 10^(point - 8) lies within
// two units of the double's last place of the number, as in
// ConvertPlainDecimal (CommonNumber.h), where the same margin is kept.
inline bool ScaleClear(uint32_t w, int point, unsigned negative, double& near) {
  near = static_cast<double>(w) * kScales[2 * point + static_cast<int>(negative)];
  const uint64_t below = std::bit_cast<uint64_t>(near) & 0x1FFFFFFF;
  constexpr uint64_t kHalfway = 0x10000000;
  constexpr uint64_t kMargin = 3;
  return below - (kHalfway - kMargin) > 2 * kMargin;
}

}  // namespace detail
#endif

// Converts the two tokens [a, a + aLength) and [b, b + bLength) when both
// are plain decimals (an optional "-", digits with at most one "." among
// them) of at most eight bytes besides the point: sets first and second
// to the singles nearest them.  False, setting nothing, for anything else,
// and for the rare number so near a point halfway between two singles
// that the quick product might round it the wrong way; the caller then
// converts each its own way.  Reads 16 bytes at a and at b.
inline bool ConvertPlainTwo(const char* a, int aLength, const char* b, int bLength, float& first,
                            float& second) {
#if defined(__SSE2__)
  if ((aLength > 9) | (bLength > 9)) return false;
  const unsigned firstNegative = a[0] == '-';
  const unsigned secondNegative = b[0] == '-';
  __m128i firstDigits, secondDigits;
  int firstPoint, secondPoint;
  if (!detail::AlignPlain(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)), aLength,
                          firstNegative, firstDigits, firstPoint) ||
      !detail::AlignPlain(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b)), bLength,
                          secondNegative, secondDigits, secondPoint)) {
    return false;
  }
  uint32_t firstWhole, secondWhole;
  detail::TwoEightDigits(_mm_unpacklo_epi64(firstDigits, secondDigits), firstWhole, secondWhole);
  double firstNear, secondNear;
  const bool clear = detail::ScaleClear(firstWhole, firstPoint, firstNegative, firstNear) &
                     detail::ScaleClear(secondWhole, secondPoint, secondNegative, secondNear);
  if (!clear) return false;
  first = static_cast<float>(firstNear);
  second = static_cast<float>(secondNear);
  return true;
#else
  (void)a;
  (void)aLength;
  (void)b;
  (void)bLength;
  (void)first;
  (void)second;
  return false;
#endif
}

// Reads the token at p and the one after it when both are as
// ConvertPlainTwo takes them, each followed by blanks, and a byte that is
// no blank follows the blanks within 32 bytes of p: sets first and second
// to the singles nearest them and step to where that byte stands, from p.
// False, setting nothing, for anything else: the reader then takes the
// token at p its own way.  p must be the first byte of a token (no blank).
// Reads kReadPast bytes at p.
inline bool ReadPlainPair(const char* p, float& first, float& second, ptrdiff_t& step) {
#if defined(__SSE2__)
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
  const uint64_t blanks = detail::BlankBits(low) | uint64_t{detail::BlankBits(high)} << 16;
  // The tokens that begin after a blank within the 32 bytes: the second
  // number and whatever follows it.
  const uint64_t starts = ~blanks & (blanks << 1) & 0xFFFFFFFF;
  const uint64_t later = starts & (starts - 1);
  if (later == 0) return false;
  const int secondAt = std::countr_zero(starts);
  if (!ConvertPlainTwo(p, std::countr_zero(blanks), p + secondAt,
                       std::countr_zero(blanks >> secondAt), first, second)) {
    return false;
  }
  step = std::countr_zero(later);
  return true;
#else
  (void)p;
  (void)first;
  (void)second;
  (void)step;
  return false;
#endif
}

// The delimited reader's plain line, "x,y" then "\n" or "\r\n" (with the
// file's separator: a comma, a semicolon or a tab), read in one look at
// the 32 bytes at p as ReadPlainPair reads a line of a text file.  The
// bytes that end a field there are the separator, the line end, the
// carriage return and the quote; the line is taken only when the first of
// them is the separator, the second the line end or a carriage return
// with the line end right after it, and the two fields between are both
// as ConvertPlainTwo takes them.  Then first and second are the singles
// nearest them and step the offset of the byte after the line end, from p.
// False, setting nothing, for anything else (a quote, blanks, a decimal
// comma, more fields, a line longer than the look): the reader then takes
// the line its own way, which gives the same two singles wherever this
// look answers.  Reads kReadPast bytes at p.
inline bool ReadPlainDelimitedPair(const char* p, char separator, float& first, float& second,
                                   ptrdiff_t& step) {
#if defined(__SSE2__)
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
  const uint32_t stops = detail::StopBits(low, separator) | detail::StopBits(high, separator) << 16;
  // Past the last stop countr_zero gives 32, and a field that long is
  // refused below: the bytes read at 32 and 33 are never taken.
  const int x = std::countr_zero(stops);
  const int y = std::countr_zero(stops & (stops - 1));
  const char lineEnd = p[y];
  const bool endsLine = lineEnd == '\n' || (lineEnd == '\r' && p[y + 1] == '\n');
  if (p[x] != separator || !endsLine) return false;
  if (!ConvertPlainTwo(p, x, p + x + 1, y - x - 1, first, second)) return false;
  step = y + 1 + (lineEnd == '\r');
  return true;
#else
  (void)p;
  (void)separator;
  (void)first;
  (void)second;
  (void)step;
  return false;
#endif
}

// Where the token at p ends: the offset of the first blank among the 16
// bytes at p, or 16 when none is.  Reads 16 bytes at p.
inline int TokenLength(const char* p) {
#if defined(__SSE2__)
  const unsigned blanks =
      detail::BlankBits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))) | 0x10000u;
  return std::countr_zero(blanks);
#else
  int length = 0;
  while (length < 16 && !common_number::IsBlank(p[length])) ++length;
  return length;
#endif
}

}  // namespace corvan::plain_pair
