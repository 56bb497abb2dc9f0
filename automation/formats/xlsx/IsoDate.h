// Dates written as ISO 8601 text in a cell of type "d", as the spreadsheet
// program reads them: the serial number of the 1900 date system, the time
// of day as its fraction, just as a number formatted as a date holds it.
#pragma once

#include <optional>
#include <string_view>

namespace corvan::automation {

// The serial number of "YYYY-MM-DD", optionally followed by "Thh:mm",
// "Thh:mm:ss" or "Thh:mm:ss.fff" (any count of fraction digits): day 1 is
// 1900-01-01, and 1900-02-29, a day the 1900 system counts although the
// calendar has none, is day 60, so that every later day has the number the
// spreadsheet gives it.  1899-12-31 is day 0, where a time without a date
// lives.  Leading and trailing XML white space is allowed.  Nothing when
// the text is not such a date, names a day that does not exist, lies
// before day 0 or after 9999-12-31, or has a time zone: a zone would move
// the day, and the sheet's own dates have none.
std::optional<double> IsoDateSerial(std::string_view text);

}  // namespace corvan::automation
