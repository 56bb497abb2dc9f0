// The number patterns the program shows on screen: "#0.000000" for the
// residual standard deviation in the chart footer, "#,##0.######" and
// "#,##0.########" for the chart's value marks and axis labels.
#pragma once

#include <string>
#include <string_view>

namespace corvan {

// Writes value by pattern.  A pattern is an integer part of "#", "0" and ","
// followed, optionally, by "." and a fraction part of "0"s then "#"s:
//  - each "0" before the point is a digit always written (leading zeros pad
//    the integer part up to their count); a "," anywhere there groups the
//    integer digits by three with ",";
//  - each "0" after the point is a decimal always written, each "#" one more
//    decimal written only when it is not a trailing zero; with no decimal
//    left the point is not written.
// The value is first taken to 18 significant decimal digits, then cut after
// the last decimal the pattern allows, a next decimal of 5 or more rounding
// the magnitude up (half away from zero, decided on decimal digits, so that
// 0.0078125 written with six decimals gives 0.007813).  The decimal point is
// always "."; the sign "-" is written only when a non-zero digit is shown.
// Numbers too large for the integer digits are written in full, never in
// exponent form.  NaN is written "nan", the infinities "inf" and "-inf".
std::string FormatFloat(std::string_view pattern, double value);

}  // namespace corvan
