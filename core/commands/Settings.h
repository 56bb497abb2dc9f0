// The two fit settings: the texts they start from, the text-to-number
// conversions and the rules that decide which texts are taken into MMax and
// JindDu.  The window's edits and the batch tool's options both go through
// here, so that a script gets exactly the fit the window would give.
#pragma once

#include <cstdint>
#include <string>

#include "WindowState.h"

namespace corvan {

// The settings before the user changes them: the texts the edits start with
// and the batch tool's defaults.
inline constexpr char kInitialHighestPower[] = "1";
inline constexpr char kInitialPrecision[] = "0.000001";

// The highest powers a polynomial fit is made with.
inline constexpr int32_t kLowestHighestPower = 1;
inline constexpr int32_t kHighestHighestPower = 9;

// A decimal integer with optional leading blanks and sign.  Throws
// ConversionError("'TEXT' is not a valid integer value") on anything else,
// the empty text and values beyond 32 bits included.
int32_t StrToInt(const std::string& text);

// A decimal number with "." as the decimal point, rounded to single
// precision.  Throws ConversionError("'TEXT' is not a valid floating point
// value") on a text that does not parse or lies beyond single range.
float StrToFloat(const std::string& text);

// Takes an accepted highest power: MMax := mmax and a new Coef of mmax + 1
// zeros.  Clears Cmd.jiSuanChecked so that a draw asks for a new fit rather
// than drawing coefficients no fit produced.
void AcceptHighestPower(WindowState& state, int32_t mmax);

// Converts text once with StrToInt (whose ConversionError leaves untouched)
// and, when the value lies in kLowestHighestPower..kHighestHighestPower,
// accepts it as AcceptHighestPower does and returns true.  Any other
// integer changes nothing and returns false: what to tell the user is the
// caller's.
bool TakeHighestPower(WindowState& state, const std::string& text);

}  // namespace corvan
