#include "NumberFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace corvan {

namespace {

struct Pattern {
  int minIntegerDigits = 0;
  bool grouped = false;
  int minDecimals = 0;
  int maxDecimals = 0;
};

Pattern ParsePattern(std::string_view text) {
  Pattern p;
  size_t i = 0;
  for (; i < text.size() && text[i] != '.'; ++i) {
    if (text[i] == '0') ++p.minIntegerDigits;
    if (text[i] == ',') p.grouped = true;
  }
  for (++i; i < text.size(); ++i) {
    if (text[i] == '0') ++p.minDecimals;
    if (text[i] == '0' || text[i] == '#') ++p.maxDecimals;
  }
  return p;
}

// Adds one unit in the last place of a string of decimal digits.  Returns
// true when the carry runs out of the front (all digits were 9).
bool IncrementDigits(std::string& digits) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  return true;
}

std::string GroupByThree(const std::string& integer) {
  std::string out;
  for (size_t i = 0; i < integer.size(); ++i) {
    if (i > 0 && (integer.size() - i) % 3 == 0) out += ',';
    out += integer[i];
  }
  return out;
}

}  // namespace

std::string FormatFloat(std::string_view patternText, double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  const Pattern pattern = ParsePattern(patternText);

  // The integer and fraction digits of |value| to 18 significant digits.
  // printf's conversion is exact, so the 18 digits are correctly rounded
  // and the cut below sees the digits the user would see in any other view.
  std::string integer, fraction;
  const double magnitude = std::fabs(value);
  if (magnitude != 0) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17e", magnitude);
    std::string significand(1, buf[0]);
    significand.append(buf + 2, 17);
    const int exponent = std::atoi(buf + 20);
    if (exponent >= 0) {
      const size_t integerDigits = static_cast<size_t>(exponent) + 1;
      integer = significand.substr(0, integerDigits);
      integer.resize(integerDigits, '0');
      if (integerDigits < significand.size()) {
        fraction = significand.substr(integerDigits);
      }
    } else {
      fraction.assign(static_cast<size_t>(-exponent - 1), '0');
      fraction += significand;
    }
  }

  // Cut after the last allowed decimal, rounding on the next one.
  const size_t maxDecimals = static_cast<size_t>(pattern.maxDecimals);
  fraction.resize(maxDecimals + 1, '0');
  const bool roundUp = fraction[maxDecimals] >= '5';
  fraction.resize(maxDecimals);
  if (roundUp) {
    std::string all = integer + fraction;
    if (IncrementDigits(all)) all.insert(all.begin(), '1');
    integer = all.substr(0, all.size() - maxDecimals);
    fraction = all.substr(all.size() - maxDecimals);
  }

  while (fraction.size() > static_cast<size_t>(pattern.minDecimals) && fraction.back() == '0') {
    fraction.pop_back();
  }
  if (integer.size() < static_cast<size_t>(pattern.minIntegerDigits)) {
    integer.insert(0, pattern.minIntegerDigits - integer.size(), '0');
  }

  const bool shownNonZero = (integer + fraction).find_first_not_of('0') != std::string::npos;
  std::string out = (value < 0 && shownNonZero) ? "-" : "";
  out += pattern.grouped ? GroupByThree(integer) : integer;
  if (!fraction.empty()) out += "." + fraction;
  return out;
}

}  // namespace corvan
