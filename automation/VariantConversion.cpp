#include "VariantConversion.h"

#include <langinfo.h>
#include <locale.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace corvan::automation {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool StartsWith(std::string_view text, size_t at, const std::string& part) {
  return !part.empty() && text.substr(at, part.size()) == part;
}

// Reads text as a decimal number written under format: blanks around it,
// an optional sign, digits that may be grouped by the thousands separator,
// an optional fraction after the decimal point, an optional exponent.  The
// number is rebuilt in the one spelling std::from_chars reads, which keeps
// the result independent of the process's C locale.  nullopt when the text
// is anything else; a magnitude beyond double gives infinity, so that the
// caller's range check refuses it.
std::optional<double> ReadNumber(std::string_view text, const NumberSeparators& format) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  text = text.substr(begin, end - begin);

  std::string plain;
  plain.reserve(text.size());
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // The decimal exponent of the leading significant digit, to tell an
  // underflow from an overflow when from_chars reports either as a range
  // error.
  long long magnitude = 0;
  bool significant = false;
  size_t mantissaDigits = 0;
  while (i < text.size()) {
    if (IsDigit(text[i])) {
      plain += text[i];
      if (text[i] != '0') significant = true;
      if (significant) ++magnitude;
      ++mantissaDigits;
      ++i;
    } else if (mantissaDigits > 0 && StartsWith(text, i, format.thousandsSeparator)) {
      i += format.thousandsSeparator.size();
    } else {
      break;
    }
  }
  if (StartsWith(text, i, format.decimalPoint)) {
    i += format.decimalPoint.size();
    plain += '.';
    while (i < text.size() && IsDigit(text[i])) {
      plain += text[i];
      if (text[i] != '0') {
        significant = true;
      } else if (!significant) {
        --magnitude;
      }
      ++mantissaDigits;
      ++i;
    }
  }
  if (mantissaDigits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    plain += 'e';
    ++i;
    long long exponent = 0;
    bool exponentNegative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      exponentNegative = text[i] == '-';
      plain += text[i];
      ++i;
    }
    size_t exponentDigits = 0;
    while (i < text.size() && IsDigit(text[i])) {
      plain += text[i];
      if (exponent < 1000000) exponent = exponent * 10 + (text[i] - '0');
      ++exponentDigits;
      ++i;
    }
    if (exponentDigits == 0) return std::nullopt;
    magnitude += exponentNegative ? -exponent : exponent;
  }
  if (i != text.size()) return std::nullopt;

  double value = 0.0;
  auto [ptr, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (ptr != plain.data() + plain.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    value = (significant && magnitude > 0) ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

// The number a variant stands for, before narrowing to the target type.
double NumberOf(const Variant& v, const NumberSeparators& format, const char* target) {
  switch (v.Type()) {
    case VarType::Empty:
      return 0.0;
    case VarType::Int32:
      return v.AsInt32();
    case VarType::Double:
      return v.AsDouble();
    case VarType::Bool:
      return v.AsBool() ? -1.0 : 0.0;
    case VarType::String:
      if (auto number = ReadNumber(v.AsString(), format)) return *number;
      break;
    case VarType::Error:
    case VarType::Object:
      break;
  }
  throw VariantConversionError("Could not convert variant of type (" + Describe(v) +
                               ") into type (" + target + ")");
}

[[noreturn]] void Overflow(const Variant& v, const char* target) {
  throw VariantConversionError("Overflow while converting variant of type (" + Describe(v) +
                               ") into type (" + target + ")");
}

}  // namespace

NumberSeparators UserNumberSeparators() {
  NumberSeparators format;
  locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (user == static_cast<locale_t>(0)) return format;
  if (const char* point = nl_langinfo_l(RADIXCHAR, user); point && *point) {
    format.decimalPoint = point;
  }
  if (const char* group = nl_langinfo_l(THOUSEP, user); group) {
    format.thousandsSeparator = group;
  }
  freelocale(user);
  return format;
}

float ToSingle(const Variant& v, const NumberSeparators& format) {
  const double d = NumberOf(v, format, "Single");
  if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) Overflow(v, "Single");
  return static_cast<float>(d);
}

int32_t ToInt32(const Variant& v, const NumberSeparators& format) {
  const double d = std::nearbyint(NumberOf(v, format, "Integer"));
  if (!(d >= INT32_MIN && d <= INT32_MAX)) Overflow(v, "Integer");
  return static_cast<int32_t>(d);
}

}  // namespace corvan::automation
