#include "NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace corvan {
namespace {

struct Case {
  const char* pattern;
  double value;
  const char* expected;
};

TEST(FormatFloat, WritesEachPatternOfTheProgram) {
  const Case cases[] = {
      // The footer's pattern: six decimals always.
      {"#0.000000", 1.2247449f, "1.224745"},
      {"#0.000000", 0.5, "0.500000"},
      {"#0.000000", 12.5, "12.500000"},
      {"#0.000000", 0.0078125, "0.007813"},  // the half rounds up
      {"#0.000000", 0.0999999f, "0.100000"},
      {"#0.000000", 0.866025403784f, "0.866025"},
      {"#0.000000", 0.0, "0.000000"},
      {"#0.000000", -0.0, "0.000000"},
      {"#0.000000", -1.2247449f, "-1.224745"},
      {"#0.000000", -0.0078125, "-0.007813"},
      {"#0.000000", -0.0000004, "0.000000"},  // no sign on a shown zero
      {"#0.000000", 0.00000051, "0.000001"},  // rounds into the first decimal
      {"#0.000000", 0.0000005, "0.000000"},   // the double is just below
      {"#0.000000", 0.00000049999, "0.000000"},
      {"#0.000000", 9.9999996, "10.000000"},  // the carry grows the integer
      {"#0.000000", 999999.9999995, "999999.999999"},
      {"#0.000000", 1234567.25, "1234567.250000"},  // no grouping
      {"#0.000000", 1e-300, "0.000000"},
      // 18 significant digits come first: the double nearest 3.2174315 lies
      // just below it, 3.21743149999999999977..., but to 18 digits it is
      // 3.21743150000000000, whose seventh decimal 5 rounds up.
      {"#0.000000", 3.2174315, "3.217432"},
      {"#0.000000", 0.1234565, "0.123456"},  // 0.123456499999999997 to 18
      // The value to 18 digits, then zeros.
      {"#0.000000", 1e20, "100000000000000000000.000000"},
      {"#0.000000", 3.4028234663852886e38, "340282346638528860000000000000000000000.000000"},
      // The mark pattern: groups of three, up to six decimals, no trailing
      // zeros, no point when no decimal remains.
      {"#,##0.######", 0.0, "0"},
      {"#,##0.######", 1.5, "1.5"},
      {"#,##0.######", 2.0, "2"},
      {"#,##0.######", 999.0, "999"},
      {"#,##0.######", 1000.0, "1,000"},
      {"#,##0.######", 1234567.125, "1,234,567.125"},
      {"#,##0.######", -1234567.125, "-1,234,567.125"},
      {"#,##0.######", -0.5, "-0.5"},
      {"#,##0.######", 0.1f, "0.1"},  // 0.100000001490116...
      {"#,##0.######", 3.0999999f, "3.1"},
      {"#,##0.######", 0.12345675, "0.123457"},
      {"#,##0.######", 999999.9999996, "1,000,000"},
      {"#,##0.######", 0.0000004, "0"},
      {"#,##0.######", -0.0000004, "0"},
      {"#,##0.######", 123456.0, "123,456"},
      // The axis pattern: up to eight decimals.
      {"#,##0.########", 0.1f, "0.1"},                // 0.1000000015, cut at 8 decimals
      {"#,##0.########", 0.000000015, "0.00000001"},  // 1.49999...e-8
      {"#,##0.########", 12345.678901234, "12,345.67890123"},
      {"#,##0.########", -0.25, "-0.25"},
      {"#,##0.########", 1e9, "1,000,000,000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatFloat(c.pattern, c.value), c.expected) << c.pattern << " " << c.value;
  }
}

TEST(FormatFloat, WritesNonFiniteValuesAsWords) {
  const double inf = std::numeric_limits<double>::infinity();
  for (const char* pattern : {"#0.000000", "#,##0.######"}) {
    EXPECT_EQ(FormatFloat(pattern, std::nan("")), "nan");
    EXPECT_EQ(FormatFloat(pattern, -std::nan("")), "nan");
    EXPECT_EQ(FormatFloat(pattern, inf), "inf");
    EXPECT_EQ(FormatFloat(pattern, -inf), "-inf");
  }
}

}  // namespace
}  // namespace corvan
