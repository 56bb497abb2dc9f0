#include "FloatItem.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cstring>

#include "Errors.h"

namespace corvan {

// The quick conversion needs double operations rounded to double, not to a
// wider format first.
static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must round to double");

namespace {

bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; }

// The characters "%f" accepts between "nan(" and ")".
bool IsNanChar(char c) {
  return IsDigit(c) || static_cast<unsigned char>(Lower(c) - 'a') < 26 || c == '_';
}

constexpr char kInfinity[] = "infinity";
constexpr char kNan[] = "nan";

// The exponent written for the converter.  Every kept value has at most
// kMaxDigits + 1 digits, so beyond this the result is 0 or overflow anyway,
// and the converter never meets an exponent it might misread.
constexpr int64_t kWrittenExponentCap = 100000;

}  // namespace

void FloatItem::Reset() {
  state_ = State::kStart;
  negative_ = false;
  exponentNegative_ = false;
  sticky_ = false;
  matched_ = 0;
  digitCount_ = 0;
  leading_ = 0;
  scale_ = 0;
  exponent_ = 0;
}

// Leading zeros are not kept: they only move the point.  Digits beyond the
// kept ones still move the point when they stand before it.  The first kept
// digits also build an integer for the quick conversion, which only looks at
// it while it holds at most 19 digits, so its wrapping beyond is harmless.
inline void FloatItem::TakeDigit(char c, bool fraction) {
  if (digitCount_ == 0 && c == '0') {
    scale_ -= fraction;
  } else if (digitCount_ < kMaxDigits) {
    digits_[digitCount_++] = c;
    leading_ = leading_ * 10 + static_cast<uint64_t>(c - '0');
    scale_ -= fraction;
  } else {
    sticky_ |= c != '0';
    scale_ += !fraction;
  }
}

void FloatItem::TakeExponentDigit(char c) {
  exponent_ = std::min(exponent_ * 10 + (c - '0'), kExponentCap);
}

// Each case either takes c (break: the loop steps past it), takes a run of
// digits itself (continue), or ends the item at c (return p).
const char* FloatItem::Feed(const char* p, const char* end) {
  while (p != end) {
    const char c = *p;
    switch (state_) {
      case State::kStart:
        if (c == '+' || c == '-') {
          negative_ = c == '-';
          state_ = State::kSign;
          break;
        }
        [[fallthrough]];
      case State::kSign:
        if (IsDigit(c)) {
          state_ = State::kInt;
          continue;
        }
        if (c == '.') {
          state_ = State::kPointFirst;
        } else if (Lower(c) == 'i') {
          state_ = State::kInf;
          matched_ = 1;
        } else if (Lower(c) == 'n') {
          state_ = State::kNan;
          matched_ = 1;
        } else {
          return p;
        }
        break;
      case State::kInt:
        if (IsDigit(c)) {
          do TakeDigit(*p++, false);
          while (p != end && IsDigit(*p));
          continue;
        }
        if (c == '.') {
          state_ = State::kFrac;
        } else if (Lower(c) == 'e') {
          state_ = State::kExpStart;
        } else {
          return p;
        }
        break;
      case State::kPointFirst:
        if (!IsDigit(c)) return p;
        state_ = State::kFrac;
        continue;
      case State::kFrac:
        if (IsDigit(c)) {
          do TakeDigit(*p++, true);
          while (p != end && IsDigit(*p));
          continue;
        }
        if (Lower(c) != 'e') return p;
        state_ = State::kExpStart;
        break;
      case State::kExpStart:
        if (c == '+' || c == '-') {
          exponentNegative_ = c == '-';
          state_ = State::kExpSign;
          break;
        }
        [[fallthrough]];
      case State::kExpSign:
      case State::kExp:
        if (!IsDigit(c)) return p;
        state_ = State::kExp;
        do TakeExponentDigit(*p++);
        while (p != end && IsDigit(*p));
        continue;
      case State::kInf:
        if (matched_ == 8 || Lower(c) != kInfinity[matched_]) return p;
        ++matched_;
        break;
      case State::kNan:
        if (matched_ < 3 && Lower(c) == kNan[matched_]) {
          ++matched_;
        } else if (matched_ == 3 && c == '(') {
          state_ = State::kNanChars;
        } else {
          return p;
        }
        break;
      case State::kNanChars:
        if (c == ')') {
          state_ = State::kNanClosed;
        } else if (!IsNanChar(c)) {
          return p;
        }
        break;
      case State::kNanClosed:
        return p;
    }
    ++p;
  }
  return p;
}

// Not a number at all, or an infinity, or a NaN.
void FloatItem::RequireNumber() const {
  switch (state_) {
    case State::kInt:
    case State::kFrac:
    case State::kExp:
      return;
    case State::kInf:
      if (matched_ == 3 || matched_ == 8) break;
      throw DataFormatError("not a number");
    case State::kNan:
      if (matched_ == 3) break;
      throw DataFormatError("not a number");
    case State::kNanClosed:
      break;
    default:
      throw DataFormatError("not a number");
  }
  throw DataFormatError("not a finite number");
}

float FloatItem::Finish() const {
  RequireNumber();
  return Convert();
}

// Whatever was dropped, the value lies below 10^(digits + power), and 10^38
// lies below the largest float: such items need no converting to be known
// finite.
void FloatItem::Check() const {
  RequireNumber();
  if (digitCount_ == 0 || digitCount_ + Power() <= 38) return;
  Convert();
}

int64_t FloatItem::Power() const { return scale_ + (exponentNegative_ ? -exponent_ : exponent_); }

// Most data come with at most 19 digits and a small exponent: "12.5",
// "-0.0731", "2999.1234".  Then the digits form an integer D below 2^53 and
// 10^|power| is a double exactly (5^22 < 2^53), so one double multiplication
// or division rounds the exact value once, to the double r next to it, which
// lies well inside the normal float range.  Rounding r to float then gives
// the float next to the exact value, unless r sits exactly halfway between
// two floats: no such halfway point lies strictly between the exact value
// and r, as halfway points are doubles themselves.  That one case goes to
// the library converter.
bool FloatItem::QuickDecimal(float& value) const {
  static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                            1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const int64_t power = Power();
  if (digitCount_ > 19 || leading_ > (uint64_t{1} << 53) || power < -22 || power > 22) {
    return false;
  }
  const double exact = static_cast<double>(leading_);
  const double rounded = power < 0 ? exact / kPowersOfTen[-power] : exact * kPowersOfTen[power];
  // The 29 bits a double has beyond a float: a 1 and 28 zeros is halfway.
  constexpr uint64_t kBeyondFloat = (uint64_t{1} << 29) - 1;
  if ((std::bit_cast<uint64_t>(rounded) & kBeyondFloat) == uint64_t{1} << 28) return false;
  value = static_cast<float>(rounded);
  return true;
}

// Writes the kept digits, with a final 1 standing for the nonzero digits
// dropped, and the exponent in the converter's own form, so that the
// converter rounds once, from the exact value, straight to single precision.
float FloatItem::Convert() const {
  if (digitCount_ == 0) return negative_ ? -0.0f : 0.0f;
  float value = 0.0f;
  if (QuickDecimal(value)) return negative_ ? -value : value;
  char text[kMaxDigits + 32];
  char* out = text;
  if (negative_) *out++ = '-';
  out = std::copy_n(digits_, digitCount_, out);
  int count = digitCount_;
  int64_t power = Power();
  if (sticky_) {
    *out++ = '1';
    ++count;
    --power;
  }
  power = std::clamp(power, -kWrittenExponentCap, kWrittenExponentCap);
  *out++ = 'e';
  out = std::to_chars(out, text + sizeof text, power).ptr;

  const auto result = std::from_chars(text, out, value, std::chars_format::general);
  if (result.ec == std::errc()) return value;
  // Out of range.  The leading digit is nonzero, so with count + power above
  // 0 the value is at least 1 and so overflowed; otherwise it is below 1 and
  // so rounded to zero.
  if (count + power > 0) throw DataFormatError("beyond single precision");
  return negative_ ? -0.0f : 0.0f;
}

}  // namespace corvan
