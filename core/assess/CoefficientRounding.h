// What the rounding of a polynomial's coefficients to single precision can
// do to its fitted values on its own.
//
// The solver works in the extended format but gives its coefficients as
// singles, which is also what the result file keeps.  On x far from 0
// (years, wavelengths) at high powers the terms are huge and cancel, and
// half a unit in the last place of each coefficient, times x^k, can move
// the fitted curve by more than the residuals: the judgement, and the point
// it advises deleting, then speak of the rounding and not of the data.
#pragma once

#include <cstdint>

namespace corvan {

struct CoefficientRounding {
  // Whether the reach exceeds both the residual standard deviation and the
  // floor below which the single-precision y cannot tell (see below).
  bool Hurts = false;
  // Sum of half a unit in the last place of a_k times |x|^k, at the data x
  // farthest from 0, where it is largest: the most the coefficients'
  // rounding alone can move a fitted value at any data x.
  long double Reach = 0;
  float FarthestX = 0;
  // The mean of the finite x, subtracting which brings them towards 0;
  // there only when Hurts.
  double MeanX = 0;
};

// Judges coef[0..mmax] (a_k multiplies x^k) against the numPoints points
// and the residual standard deviation stdDev the fit was judged by.
//
// A reach of at most 2^-16 of the largest |y| never hurts: the fitted
// values are singles formed term by term, so their last bits are rounding
// whatever the coefficients are, and an exact fit (stdDev 0) is not to be
// warned about for its last bits.  A stdDev that is not finite never
// hurts either: that fit is already judged poor with no point to delete.
// An x that is not finite says nothing of where the data lie, nor a y of
// how large they are: each is passed over.  Reads its inputs only; one
// pass over the points, and a second for MeanX when it Hurts.
CoefficientRounding JudgeCoefficientRounding(const float* x, const float* y, int32_t numPoints,
                                             const float* coef, int32_t mmax, float stdDev);

}  // namespace corvan
