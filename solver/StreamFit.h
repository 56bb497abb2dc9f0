// The floating method for many points: Chebyshev sums in one streaming pass,
// the small Gram system solved in extended precision and refined with
// residuals in quadruple precision, then carried back to powers of x in
// exact arithmetic, with a bound on the error of every coefficient.
#pragma once

#include <gmpxx.h>

#include <cstddef>
#include <vector>

namespace quelmar {

struct StreamFitResult {
  // False when the Gram system could not be solved as positive definite or
  // gave non-finite numbers; the other fields are then empty.
  bool solved = false;
  // a0..am, exactly the polynomial the computed Chebyshev solution is.
  std::vector<mpq_class> coefficients;
  // |coefficients[l] - exact least-squares a_l| <= errorBound[l] (first-order
  // bound on every rounding made; infinite when it cannot be trusted).
  std::vector<long double> errorBound;
};

// Refinement stops when a step changes no Chebyshev coefficient by more than
// precision times its magnitude, and after kMaxRefinements steps in any case;
// the direct solution is always kept, so any precision (0, negative, NaN, 2)
// still gives a sound fit.
inline constexpr int kMaxRefinements = 4;

// Needs xMin < xMax and finite data.
StreamFitResult StreamFit(const float* x, const float* y, size_t count, int degree, float xMin,
                          float xMax, float precision);

}  // namespace quelmar
