#include "Settings.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "Errors.h"
#include "Texts.h"

namespace corvan {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The message of a failed conversion: the pattern with the text in place of
// its one "%s".
std::string ConversionMessage(const char* pattern, const std::string& text) {
  std::string message(pattern);
  message.replace(message.find("%s"), 2, text);
  return message;
}

[[noreturn]] void FailInteger(const std::string& text) {
  throw ConversionError(ConversionMessage(texts::kNotValidInteger, text));
}

[[noreturn]] void FailFloat(const std::string& text) {
  throw ConversionError(ConversionMessage(texts::kNotValidFloat, text));
}

}  // namespace

// Accepts exactly: spaces, an optional sign, one or more decimal digits and
// nothing after them.  Trailing blanks are refused, as the desktop's own
// conversion refuses them; the value must fit in 32 signed bits.
int32_t StrToInt(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size()) FailInteger(text);
  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) FailInteger(text);
    magnitude = magnitude * 10 + (text[i] - '0');
    // The limit is one beyond INT32_MAX so that the most negative value fits.
    if (magnitude > int64_t{std::numeric_limits<int32_t>::max()} + 1) FailInteger(text);
  }
  const int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<int32_t>::max()) FailInteger(text);
  return static_cast<int32_t>(value);
}

// Accepts blanks around the number, an optional sign, digits with an
// optional "." and fraction (at least one digit in all), and an optional
// exponent "e"/"E" with optional sign and at least one digit.  Nothing else:
// no "inf", "nan", hexadecimal forms or thousands separators.  The value is
// rounded once, directly from the decimal text to single precision, so that
// no double rounding through a wider format can shift the last bit.  A value
// beyond single range, too large or too small to be anything but zero,
// is refused rather than stored as infinity or a silent zero.
float StrToFloat(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && text[begin] == ' ') ++begin;
  while (end > begin && text[end - 1] == ' ') --end;
  bool negative = false;
  if (begin < end && (text[begin] == '+' || text[begin] == '-')) {
    negative = text[begin] == '-';
    ++begin;
  }
  size_t i = begin;
  size_t digits = 0;
  while (i < end && IsDigit(text[i])) ++i, ++digits;
  if (i < end && text[i] == '.') {
    ++i;
    while (i < end && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) FailFloat(text);
  if (i < end && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < end && (text[i] == '+' || text[i] == '-')) ++i;
    size_t exponentDigits = 0;
    while (i < end && IsDigit(text[i])) ++i, ++exponentDigits;
    if (exponentDigits == 0) FailFloat(text);
  }
  if (i != end) FailFloat(text);

  float value = 0.0f;
  const auto [ptr, ec] =
      std::from_chars(text.data() + begin, text.data() + end, value, std::chars_format::general);
  if (ec != std::errc() || ptr != text.data() + end || !std::isfinite(value)) {
    FailFloat(text);
  }
  return negative ? -value : value;
}

// The old array goes before the new one is made, so that an earlier fit's
// coefficients never outlive the change; the new one starts at zero because
// a draw before the next fit must not read values nobody wrote.
void AcceptHighestPower(WindowState& state, int32_t mmax) {
  state.MMax = mmax;
  state.Coef.reset();
  state.Coef = std::make_unique<float[]>(static_cast<size_t>(mmax) + 1);
  state.Cmd.jiSuanChecked = false;
}

bool TakeHighestPower(WindowState& state, const std::string& text) {
  const int32_t mmax = StrToInt(text);
  if (mmax < kLowestHighestPower || mmax > kHighestHighestPower) return false;
  AcceptHighestPower(state, mmax);
  return true;
}

}  // namespace corvan
