// ISO 8601 dates as the serial numbers of the 1900 date system.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "IsoDate.h"

namespace {

using corvan::automation::IsoDateSerial;

// The dates around 1900-02-29 pin the extra day: 1900-03-01 is 60 days after 1899-12-31 by the
// calendar (31 + 28 + 1) but must give 61, and later dates carry the same shift. A time adds its
// share of a day, so 18:00 adds 18 / 24 = 0.75. Nineteen decimals of a second must still parse,
// though so small a fraction vanishes in a double near 45366.5.
TEST(IsoDate, DaysAndTimesGiveTheSpreadsheetsSerialNumbers) {
  const struct {
    const char* text;
    double serial;
  } kCases[] = {
      {"1899-12-31", 0},  // day 0, where a time alone lives
      {"1900-01-01", 1},
      {"1900-02-28", 59},
      {"1900-02-29", 60},  // counted by the 1900 system, not by the calendar
      {"1900-03-01", 61},
      {"1904-01-01", 1462},
      {"2000-02-29", 36585},
      {"2024-03-15", 45366},
      {"9999-12-31", 2958465},
      {"2024-03-15T00:00", 45366},
      {"2024-03-15T18:00", 45366.75},
      {"2024-03-15T06:00:00", 45366.25},
      {"2024-03-15T12:00:00.5", 45366.5 + 0.5 / 86400},
      {"2024-03-15T12:00:00.0000000000000000001", 45366.5},
      {"1899-12-31T12:00:00", 0.5},
      {"\t2024-03-15 \n", 45366},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    const std::optional<double> serial = IsoDateSerial(c.text);
    // ASSERT rather than EXPECT, because the next line dereferences the optional.
    ASSERT_TRUE(serial.has_value());
    EXPECT_DOUBLE_EQ(*serial, c.serial);
  }
}

// A refusal is an empty optional. The texts fail in different ways: wrong digit counts or
// separators, days the calendar lacks (2023 is no leap year), 1899-12-30 just before day 0, times
// out of range or cut short, and zone suffixes.
TEST(IsoDate, WhatNamesNoDayOfTheSystemIsRefused) {
  for (const char* text : {"",
                           "2024",
                           "2024-3-15",
                           "24-03-15",
                           "2024/03/15",
                           "2024-00-10",
                           "2024-13-01",
                           "2024-04-31",
                           "2023-02-29",
                           "1899-12-30",
                           "0000-01-01",
                           "2024-03-15T",
                           "2024-03-15T24:00",
                           "2024-03-15T12:60",
                           "2024-03-15T12:00:60",
                           "2024-03-15T12",
                           "2024-03-15 12:00",
                           "2024-03-15T12:00:00.",
                           "2024-03-15T12:00:00Z",
                           "2024-03-15T12:00:00+01:00",
                           "2024-03-15x",
                           "+2024-03-15",
                           "2024-03-15T1:00",
                           "12:00:00"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(IsoDateSerial(text).has_value());
  }
}

}  // namespace
