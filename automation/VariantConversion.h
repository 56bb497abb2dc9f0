// The conversions the workbook reader applies to answers, as the platform's
// variant conversion (to single precision, VT_R4, and to a 32-bit integer,
// VT_I4) does them under the user's default locale.
#pragma once

#include <cfloat>
#include <cstdint>
#include <string>

#include "Errors.h"
#include "Variant.h"

namespace corvan::automation {

// A value the conversion cannot represent or understand: text that is not a
// number, an error value, an object, a number beyond the target's range.
class VariantConversionError : public Error {
 public:
  using Error::Error;
};

// The separators numbers are written with under a locale.  They are strings
// because some locales group digits with a multi-byte character.
struct NumberSeparators {
  std::string decimalPoint = ".";
  std::string thousandsSeparator;  // empty: digits are not grouped
};

// The numeric conventions of the user's locale, read from the environment
// (LC_ALL, LC_NUMERIC, LANG) rather than from the process's current C
// locale, which a program may have left at "C".  Falls back to "C".
NumberSeparators UserNumberSeparators();

// To single precision:
//  - a number gives the nearest single; one beyond the single range, or not
//    a finite number at all, fails;
//  - empty gives 0, a boolean -1 (true) or 0;
//  - a string that reads as a decimal number under format, blanks around it
//    allowed, gives that number rounded as a double would be and then to
//    single; any other string fails;
//  - an error value or an object fails.
float ToSingle(const Variant& v, const NumberSeparators& format);

// ToSingle, with a double in the single range narrowed inline: a sheet's
// values are mostly such doubles, and the reader converts millions.
inline float ToSingleInline(const Variant& v, const NumberSeparators& format) {
  if (v.Type() == VarType::Double) {
    const double d = v.AsDouble();
    if (d >= -FLT_MAX && d <= FLT_MAX) return static_cast<float>(d);
  }
  return ToSingle(v, format);
}

// To a 32-bit integer, by the same rules; a fraction rounds half to even.
int32_t ToInt32(const Variant& v, const NumberSeparators& format);

}  // namespace corvan::automation
