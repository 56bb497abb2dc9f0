#include "IsoDate.h"

#include <cstdint>

#include "XmlPartReader.h"

namespace corvan::automation {

namespace {

// Exactly count digits at s[at...]; false on anything else.
bool Digits(std::string_view s, size_t at, size_t count, int& out) {
  if (at + count > s.size()) return false;
  out = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysIn(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to the date of the proleptic Gregorian calendar
// (the civil-days count of H. Hinnant's date algorithms).
int64_t CivilDays(int year, int month, int day) {
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// The serial of a real calendar day from 1899-12-31 to 9999-12-31.  The
// 1900 system counts a 29 February 1900, so from 1 March 1900 on its
// numbers run one ahead of the calendar's days since 1899-12-31.
int64_t DaySerial(int year, int month, int day) {
  const int64_t sinceDayZero = CivilDays(year, month, day) - CivilDays(1899, 12, 31);
  return CivilDays(year, month, day) >= CivilDays(1900, 3, 1) ? sinceDayZero + 1 : sinceDayZero;
}

}  // namespace

std::optional<double> IsoDateSerial(std::string_view text) {
  const std::string_view s = TrimXmlSpace(text);
  int year = 0, month = 0, day = 0;
  if (!Digits(s, 0, 4, year) || s.size() < 10 || s[4] != '-' || !Digits(s, 5, 2, month) ||
      s[7] != '-' || !Digits(s, 8, 2, day)) {
    return std::nullopt;
  }
  if (month < 1 || month > 12 || day < 1) return std::nullopt;
  int64_t serial = 0;
  if (year == 1900 && month == 2 && day == 29) {
    serial = 60;
  } else if (day > DaysIn(year, month) ||
             (year < 1900 && !(year == 1899 && month == 12 && day == 31))) {
    return std::nullopt;
  } else {
    serial = DaySerial(year, month, day);
  }
  if (s.size() == 10) return double(serial);

  int hour = 0, minute = 0, second = 0;
  if (s[10] != 'T' || !Digits(s, 11, 2, hour) || s.size() < 16 || s[13] != ':' ||
      !Digits(s, 14, 2, minute) || hour > 23 || minute > 59) {
    return std::nullopt;
  }
  double fraction = 0;
  size_t at = 16;
  if (at < s.size()) {
    if (s[at] != ':' || !Digits(s, at + 1, 2, second) || second > 59) return std::nullopt;
    at += 3;
    if (at < s.size()) {
      if (s[at] != '.' || at + 1 == s.size()) return std::nullopt;
      // Digits past the eighteenth are below a nanosecond: checked, not kept.
      uint64_t digits = 0;
      double scale = 1;
      for (++at; at < s.size(); ++at) {
        if (s[at] < '0' || s[at] > '9') return std::nullopt;
        if (scale < 1e18) {
          digits = digits * 10 + uint64_t(s[at] - '0');
          scale *= 10;
        }
      }
      fraction = double(digits) / scale;
    }
  }
  const double seconds = hour * 3600.0 + minute * 60.0 + second + fraction;
  return double(serial) + seconds / 86400.0;
}

}  // namespace corvan::automation
