// What the XML of a worksheet cell means: its reference, its type and the
// text of its value, as the cells of SheetData.  Shared by every reader of
// a sheet part, so that how the XML is parsed and what a cell holds are
// decided apart.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "SheetData.h"
#include "XlsxSheet.h"

namespace corvan::automation {

class XmlPartReader;

// A cell reference such as "B7": row and column counted from 0.  Absolute
// marks and references outside an .xlsx sheet are refused.
bool ParseCellReference(std::string_view ref, uint32_t& row, uint32_t& col);

// A decimal of the plainest form (an optional '-', digits, then perhaps a
// point and more digits) read as std::from_chars reads it, without the
// general reading: a big sheet's values are mostly such numbers.  When its
// digits, at most nineteen, make an integer of at most 2^53 and at most 22
// of them follow the point, that integer and the power of ten are both
// exact doubles, and one division rounds their quotient correctly, as
// from_chars rounds the decimal.  False, with out untouched, for any other
// text, which the caller reads the general way.
bool ReadPlainDecimal(std::string_view s, double& out);

namespace plain_decimal {

inline constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The same powers as integers, up to what a run the quick look takes needs.
inline constexpr auto kIntegerPowers = [] {
  std::array<uint64_t, 16> powers{};
  uint64_t power = 1;
  for (uint64_t& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

#if defined(__SSE2__)
// How many of the 16 bytes from p are digits before the first that is not;
// 16 when all are.
[[gnu::always_inline]] inline size_t DigitRun(const char* p) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i offset = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  // A digit is a byte whose distance above '0' is below 10, unsigned.
  const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(9)), offset);
  return size_t(std::countr_one(unsigned(_mm_movemask_epi8(digit))));
}
#endif

// The integer that the count (at most 8) digits from p spell, summed as a
// word of eight bytes: the digits moved to its top, with zeros below them
// standing for leading zeros, then paired, paired again and paired once
// more by three multiplications.  The eight bytes from p must be readable.
[[gnu::always_inline]] inline uint64_t EightDigits(const char* p, size_t count) {
  if (count == 0) return 0;
  uint64_t word = 0;
  std::memcpy(&word, p, 8);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  // Bytes past the digits may borrow from the ones above them, which the
  // shift then drops; the digits themselves never borrow.
  word = (word - 0x3030303030303030u) << (8 * (8 - count));
  word = word * 10 + (word >> 8);
  word = ((word & 0x000000ff000000ffu) * 0x000f424000000064u +
          ((word >> 16) & 0x000000ff000000ffu) * 0x0000271000000001u) >>
         32;
  return word;
}

// The integer the count (at most 16) digits from p spell.
[[gnu::always_inline]] inline uint64_t Digits(const char* p, size_t count) {
  if (count <= 8) return EightDigits(p, count);
  return EightDigits(p, count - 8) * 100000000u + EightDigits(p + count - 8, 8);
}

}  // namespace plain_decimal

// The same for the decimal at the start of [p, end): on success p is just
// past it, and whatever follows is the caller's to judge.  Inline, as a
// sheet's scanner reads most values through it.  Where the bytes allow,
// each run of digits is measured at one look and summed as a word, as a
// loop over digits of a length that changes from value to value costs a
// mispredicted branch at the end of each run; the sum is the loop's.
[[gnu::always_inline]] inline bool ReadPlainDecimalAt(const char*& p, const char* end,
                                                      double& out) {
  using plain_decimal::kPowers;
  const char* q = p;
  const bool negative = q < end && *q == '-';
  if (negative) ++q;
#if defined(__SSE2__)
  // Two runs of at most 15 digits and the point between them, each looked
  // at 16 bytes at a time.
  if (end - q >= 40) {
    const size_t whole = plain_decimal::DigitRun(q);
    if (whole == 0) return false;
    if (whole < 16) {
      size_t fraction = 0;
      uint64_t digits = plain_decimal::Digits(q, whole);
      const char* after = q + whole;
      if (*after == '.') {
        ++after;
        fraction = plain_decimal::DigitRun(after);
      }
      if (fraction < 16) {
        if (whole + fraction > 19) return false;
        if (fraction) {
          digits = digits * plain_decimal::kIntegerPowers[fraction] +
                   plain_decimal::Digits(after, fraction);
        }
        if (digits > (uint64_t(1) << 53)) return false;
        const double value = double(digits) / kPowers[fraction];
        out = negative ? -value : value;
        p = after + fraction;
        return true;
      }
    }
  }
#endif
  // The digits are summed as they come and counted after: nineteen cannot
  // overflow 64 bits, and a longer run is refused before its sum is used.
  const char* first = q;
  uint64_t digits = 0;
  for (; q < end && static_cast<unsigned char>(*q - '0') < 10; ++q) {
    digits = digits * 10 + uint64_t(*q - '0');
  }
  size_t count = size_t(q - first);
  if (count == 0 || count > 19) return false;
  size_t fraction = 0;
  if (q < end && *q == '.') {
    const char* after = ++q;
    for (; q < end && static_cast<unsigned char>(*q - '0') < 10 && q - after < 20; ++q) {
      digits = digits * 10 + uint64_t(*q - '0');
    }
    fraction = size_t(q - after);
    count += fraction;
  }
  if (count > 19 || fraction > 22 || digits > (uint64_t(1) << 53)) return false;
  const double value = double(digits) / kPowers[fraction];
  out = negative ? -value : value;
  p = q;
  return true;
}

// Cell text escapes the characters XML cannot hold as "_xHHHH_" (a
// carriage return is "_x000D_", and an underscore that would start such a
// form is "_x005F_"); the text a cell holds has them decoded.
std::string DecodeEscapes(std::string_view s);

// The text of an <si> or <is> element: its own <t>, or the <t> of each of
// its rich text runs <r>, joined and decoded; the <t> of a phonetic guide
// <rPh> is not part of the text.  The reader is at the element's start and
// ends at its end.
std::string ReadRichText(XmlPartReader& xml);

// The worksheet part's damage, worded as every part's is.
[[noreturn]] void WorksheetDamaged(const std::string& why);

// Where a row or a cell that does not say goes: the row after the one
// before, the cell after the one before in its row.
class CellPlacement {
 public:
  // The number (from 1) of a row without its own.
  uint64_t NextRowNumber() const { return anyRow_ ? uint64_t(row_) + 2 : 1; }
  // Starts the row numbered number (from 1).  Throws WorkbookFileError on
  // one outside the sheet.  Inline, as are the others, for a big sheet's
  // scanner places every cell through them.
  void StartRow(uint64_t number) {
    if (number < 1 || number > kXlsxRows) WorksheetDamaged("a row lies outside the sheet");
    row_ = uint32_t(number - 1);
    anyRow_ = true;
    nextCol_ = 0;
  }
  uint32_t Row() const { return row_; }
  uint32_t NextColumn() const { return nextCol_; }
  // Starts a cell in column col (from 0), placed there by its reference or
  // else following the one before.  Throws WorkbookFileError on a cell that
  // follows the last column.
  void StartCell(uint32_t col, bool placed) {
    if (!placed && col >= kXlsxColumns) WorksheetDamaged("a cell lies outside the sheet");
    nextCol_ = col + 1;
  }

 private:
  uint32_t row_ = 0;  // counted from 0
  bool anyRow_ = false;
  uint32_t nextCol_ = 0;
};

// One cell as its element gave it: the type attribute ("" when absent),
// the text of its <v> (all of them joined) and of its <is>, and which of
// the two it had.
struct CellXml {
  std::string_view type;
  std::string_view value;
  bool hasValue = false;
  bool hasInline = false;
  std::string inlineText;
};

// Records the cell at row and col in sheet.  A formula's cell holds the
// result of its last calculation in <v>, typed as any other value; a cell
// with no value at all is an empty cell of the used range.  Throws
// WorkbookFileError on a value that does not read as its type, a shared
// string that does not exist or an unknown type; a date that does not
// exist names its cell.
void StoreCell(SheetData& sheet, uint32_t row, uint32_t col, CellXml& cell);

}  // namespace corvan::automation
