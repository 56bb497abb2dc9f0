// One input item of the "%f" conversion as the data files' old runtime read
// it, recognised a piece at a time and converted exactly to single precision.
//
// The item is the longest run of characters that is, or begins, a number:
// an optional sign, then decimal digits with an optional "." and an optional
// exponent ("1", "-.5", "2.e+3"), or "inf", "infinity", "nan", "nan(chars)"
// in any case, which are read whole and then refused.  There is no
// hexadecimal form: "0x10" is the item "0", stopped by the "x".  The
// character that stops the item is not part of it: "1-2" holds the items
// "1" and "-2", "1.2.3" the items "1.2" and ".3".  An item that only begins
// a number ("100e" of "100ergs", "-", ".") is not a number.
//
// Pieces may split the item anywhere, so a reader can feed it straight from
// its buffer.  Memory stays small however long the item is: the value is
// kept as its first kMaxDigits significant digits, a flag telling whether any
// later digit is nonzero, and the exponent.  That is exact: a value halfway
// between two floats has at most 113 significant decimal digits, so digits
// beyond the kept ones can only tell "a little above" from "exactly", which
// the flag does.
#pragma once

#include <cstddef>
#include <cstdint>

namespace corvan {

class FloatItem {
 public:
  FloatItem() { Reset(); }

  // Forgets the item so far: the next Feed starts a new one.
  void Reset();

  // Takes the characters at the front of [p, end) that extend the item and
  // returns the first one it did not take.  A result below end means the
  // item is over; end means it may go on in the next piece.
  const char* Feed(const char* p, const char* end);

  // The item's value, correctly rounded to single precision; a value too
  // small for a subnormal becomes a zero of its sign.  Throws
  // DataFormatError when the item is not a number (nothing taken included)
  // or is not finite in single precision: inf, nan, or a finite value that
  // rounds beyond the largest float.
  float Finish() const;

  // Throws as Finish does, and converts only when the value might lie near
  // the top of the range: what a pass that counts needs, at a fraction of
  // the cost.
  void Check() const;

 private:
  enum class State : uint8_t {
    kStart,       // nothing taken
    kSign,        // "+" or "-"
    kInt,         // integer digits
    kPointFirst,  // "." with no digit before it
    kFrac,        // digits, then "." and maybe fraction digits
    kExpStart,    // "e" after the digits
    kExpSign,     // and "+" or "-"
    kExp,         // and exponent digits
    kInf,         // a prefix of "infinity"; matched_ letters of it
    kNan,         // a prefix of "nan"; matched_ letters of it
    kNanChars,    // "nan(" and letters, digits, "_"
    kNanClosed,   // "nan(...)"
  };

  // Significant digits kept.
  static constexpr int kMaxDigits = 800;
  // Exponents saturate here: far beyond any value that does not round to 0
  // or overflow, far below where int64_t arithmetic could wrap.
  static constexpr int64_t kExponentCap = 1000000000000;

  void TakeDigit(char c, bool fraction);
  void TakeExponentDigit(char c);
  // Throws unless the item is a number.
  void RequireNumber() const;
  // The power of ten by which the kept digits, read as an integer, are
  // scaled: the point's shift and the written exponent together.
  int64_t Power() const;
  float Convert() const;
  bool QuickDecimal(float& value) const;

  State state_;
  bool negative_;
  bool exponentNegative_;
  bool sticky_;  // a dropped digit was nonzero
  int matched_;
  int digitCount_;    // significant digits kept in digits_
  uint64_t leading_;  // the kept digits as an integer, while they fit
  int64_t scale_;     // the point's shift: value = digits * 10^scale_
                      // * 10^(written exponent)
  int64_t exponent_;  // the written exponent, without its sign
  char digits_[kMaxDigits];
};

}  // namespace corvan
