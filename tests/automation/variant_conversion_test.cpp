// A cell's Value to single precision (and a count to a 32-bit integer), as
// the platform's variant conversion does it under a given locale.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "VariantConversion.h"

namespace {

using corvan::automation::ErrorCode;
using corvan::automation::NumberSeparators;
using corvan::automation::ToInt32;
using corvan::automation::ToSingle;
using corvan::automation::ToSingleInline;
using corvan::automation::Variant;
using corvan::automation::VariantConversionError;

// Checks how a cell's Variant becomes a float or a 32-bit integer, and where the separators used
// for text come from. A table of values, each with its own separators, goes through ToSingle,
// which gives the expected float or raises VariantConversionError. ToSingleInline is then held to
// ToSingle's own answers, failures included, and ToInt32 is tried at its rounding and range edges.
// The last test changes LC_ALL for the whole process and puts it back before it ends.
const NumberSeparators kC{".", ""};
const NumberSeparators kEnglish{".", ","};
const NumberSeparators kGerman{",", "."};
// This separator takes three bytes in UTF-8, so the French row works only if separators are
// matched as strings, not as single characters.
const NumberSeparators kFrench{",", "\u202F"};  // a narrow no-break space groups digits

// The separators travel with each value because the same text reads differently under each: "2,5"
// is 2.5 with kGerman and fails with kC.
struct SingleCase {
  Variant value;
  NumberSeparators format;
  std::optional<float> expected;  // nullopt: the conversion fails
  const char* why;
};

TEST(ToSingle, FollowsTheVariantConversionRules) {
  // About 3.4e29 above FLT_MAX, far less than half the gap between floats there (about 1e31). A
  // plain cast would round it back to FLT_MAX, so the row that expects a failure holds only if the
  // range is checked on the double.
  const double justAboveMax = double(FLT_MAX) * (1 + 1e-9);
  // Too large a value fails, while too small a one succeeds as zero. Group separators are dropped
  // without regard to group size, so "2.5" in German gives 25. 16777217 is 2^24 + 1, halfway
  // between two floats, and goes to the even one, 16777216.
  const SingleCase cases[] = {
      {1.5, kC, 1.5f, "a double"},
      {0.1, kC, 0.1f, "the nearest single"},
      {int32_t(16777217), kC, 16777216.0f, "an integer beyond 24 bits rounds"},
      {double(FLT_MAX), kC, FLT_MAX, "the largest single"},
      {justAboveMax, kC, std::nullopt, "beyond single range"},
      {-1e39, kC, std::nullopt, "beyond single range, negative"},
      {1e-50, kC, 0.0f, "an underflow gives zero"},
      {std::numeric_limits<double>::quiet_NaN(), kC, std::nullopt, "not a number"},
      {std::numeric_limits<double>::infinity(), kC, std::nullopt, "infinity"},
      {Variant(), kC, 0.0f, "empty"},
      {true, kC, -1.0f, "true"},
      {false, kC, 0.0f, "false"},
      {" 2.5 ", kC, 2.5f, "blanks around a number"},
      {"\t-4\r\n", kC, -4.0f, "tabs and line ends around a number"},
      {"1e3", kC, 1000.0f, "an exponent"},
      {"+.5", kC, 0.5f, "a sign and no integer digits"},
      {"5.", kC, 5.0f, "no fraction digits"},
      {"1.5E-2", kC, 0.015f, "a negative exponent"},
      {"1,234.5", kEnglish, 1234.5f, "thousands grouped"},
      {"1.234,5", kGerman, 1234.5f, "a comma as decimal point"},
      {"2,5", kGerman, 2.5f, "a comma as decimal point, no grouping"},
      {"1\u202F234,5", kFrench, 1234.5f, "a multi-byte group separator"},
      {"2,5", kC, std::nullopt, "a comma where the locale has none"},
      {"2.5", kGerman, 25.0f, "a point groups digits in German"},
      {",5", kEnglish, std::nullopt, "a group separator before any digit"},
      {"", kC, std::nullopt, "the empty string"},
      {"   ", kC, std::nullopt, "only blanks"},
      {"x", kC, std::nullopt, "a word"},
      {"1 2", kC, std::nullopt, "two numbers"},
      {"0x10", kC, std::nullopt, "hexadecimal"},
      {"inf", kC, std::nullopt, "infinity spelt out"},
      {"nan", kC, std::nullopt, "not a number spelt out"},
      {"1e", kC, std::nullopt, "an exponent without digits"},
      {"--1", kC, std::nullopt, "two signs"},
      {"1e400", kC, std::nullopt, "beyond double range"},
      {"4e38", kC, std::nullopt, "beyond single range in text"},
      {"1e-400", kC, 0.0f, "below double range gives zero"},
      {"-0.000000000000000000000000000000000000000000000000001", kC, -0.0f,
       "a tiny negative number"},
      {ErrorCode{0x800A07E7}, kC, std::nullopt, "an error value"},
      {std::shared_ptr<corvan::automation::AutomationObject>(), kC, std::nullopt, "an object"},
  };
  for (const SingleCase& c : cases) {
    if (c.expected) {
      float got = 0;
      // ASSERT leaves the test on an unexpected exception, so the starting 0 in got is not
      // compared as if it were a result.
      ASSERT_NO_THROW(got = ToSingle(c.value, c.format)) << c.why;
      EXPECT_EQ(got, *c.expected) << c.why;
      // 0.0f == -0.0f holds, so the comparison above cannot tell them apart; the tiny negative
      // number must keep its sign.
      EXPECT_EQ(std::signbit(got), std::signbit(*c.expected)) << c.why;
    } else {
      EXPECT_THROW(ToSingle(c.value, c.format), VariantConversionError) << c.why;
    }
  }
}

// The reader's inline narrowing of a double gives what ToSingle gives, or
// fails as it fails, at the edges of the single range and away from them.
TEST(ToSingle, TheInlineFormAnswersAlike) {
  const double inf = std::numeric_limits<double>::infinity();
  // The two nextafter values lie one double beyond the single range, and 1e-46 lies below half the
  // smallest float, so it becomes zero.
  const double edges[] = {0.0,
                          -0.0,
                          1.5,
                          0.1,
                          4.9e-324,
                          1e-46,
                          double(FLT_MAX),
                          -double(FLT_MAX),
                          std::nextafter(double(FLT_MAX), inf),
                          std::nextafter(-double(FLT_MAX), -inf),
                          1e39,
                          inf,
                          -inf,
                          std::numeric_limits<double>::quiet_NaN()};
  std::vector<Variant> values(std::begin(edges), std::end(edges));
  // The kinds other than double: empty, Boolean, integer, text that reads, text that does not, and
  // an error value.
  values.insert(values.end(), {Variant(), true, int32_t(7), " 2.5 ", "x", ErrorCode{0x800A07E7}});
  for (const Variant& v : values) {
    // Each string takes the float's bits as a number, or the exception's message, so one
    // comparison covers success and failure alike. Bits also part the zeros: 0.0 gives "0" and
    // -0.0 gives "2147483648".
    std::string general, inline_;
    try {
      general = std::to_string(std::bit_cast<uint32_t>(ToSingle(v, kC)));
    } catch (const VariantConversionError& e) {
      general = e.what();
    }
    try {
      inline_ = std::to_string(std::bit_cast<uint32_t>(ToSingleInline(v, kC)));
    } catch (const VariantConversionError& e) {
      inline_ = e.what();
    }
    EXPECT_EQ(inline_, general) << corvan::automation::Describe(v);
  }
}

// Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. -2147483648.0 is exactly
// INT32_MIN and fits; 2147483648.0 is one past INT32_MAX and raises.
TEST(ToInt32, RoundsHalfToEvenAndRefusesWhatDoesNotFit) {
  EXPECT_EQ(ToInt32(int32_t(8), kC), 8);
  EXPECT_EQ(ToInt32(2.5, kC), 2);
  EXPECT_EQ(ToInt32(3.5, kC), 4);
  EXPECT_EQ(ToInt32(-2147483648.0, kC), INT32_MIN);
  EXPECT_EQ(ToInt32(" 7 ", kC), 7);
  EXPECT_EQ(ToInt32(true, kC), -1);
  EXPECT_THROW(ToInt32(2147483648.0, kC), VariantConversionError);
  EXPECT_THROW(ToInt32("seven", kC), VariantConversionError);
  EXPECT_THROW(ToInt32(ErrorCode{0x800A07FA}, kC), VariantConversionError);
}

TEST(UserNumberSeparators, ComesFromTheEnvironmentNotTheCurrentCLocale) {
  const char* saved = std::getenv("LC_ALL");
  // The text is copied because setenv may invalidate what getenv returned; after this, saved only
  // tells whether the variable was set.
  const std::string keep = saved ? saved : "";
  setenv("LC_ALL", "C", 1);
  const NumberSeparators c = corvan::automation::UserNumberSeparators();
  EXPECT_EQ(c.decimalPoint, ".");
  EXPECT_EQ(c.thousandsSeparator, "");
  // A locale the system does not know must still give a usable decimal point.
  setenv("LC_ALL", "no_such_locale.UTF-8", 1);
  EXPECT_EQ(corvan::automation::UserNumberSeparators().decimalPoint, ".");
  // A variable that was unset is removed again, not left empty. The checks above are EXPECTs, so a
  // failed one still reaches this.
  if (saved) {
    setenv("LC_ALL", keep.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
}

}  // namespace
