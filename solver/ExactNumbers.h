// Exact values of binary floating-point numbers as rationals, and the way
// back: rounding an exact rational to the nearest single-precision number.
// Every float, double and long double is a dyadic rational, so these
// conversions lose nothing; the only rounding anywhere is the final one.
#pragma once

#include <gmpxx.h>

#include <cstdint>

namespace quelmar {

// A finite binary number as an odd (or zero) integer times a power of two.
struct Dyadic {
  int64_t mantissa;  // odd, or 0 for zero
  long exponent;     // 0 when mantissa is 0
};

// The exact dyadic form of a finite float.
Dyadic DecomposeFloat(float value);

// The exact value of a finite long double (doubles and floats widen to it
// exactly).
mpq_class ExactValue(long double value);

// The single-precision number nearest to `value`: ties to even, gradual
// underflow, and infinity beyond the largest float, as IEEE 754 rounds.
float RoundToFloat(const mpq_class& value);

// An approximation of `value` as a long double, for error estimates only.
long double ApproximateValue(const mpq_class& value);

}  // namespace quelmar
