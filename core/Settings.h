// The two fit settings: the text-to-number conversions and the rules that
// decide which texts are taken into MMax and JindDu.
#pragma once

#include <cstdint>
#include <string>

#include "WindowState.h"

namespace corvan {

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

}  // namespace corvan
