// The least-squares polynomial of single-precision points computed exactly,
// in rational arithmetic.  Floats are dyadic rationals, so after a common
// power-of-two scaling the data are integers, the power sums are exact
// integers and nothing but the final rounding to float is ever inexact.
// This also settles what no floating method can: coefficients that are
// exactly zero, and answers lying on a rounding boundary.
#pragma once

#include <gmpxx.h>

#include <cstddef>
#include <vector>

namespace quelmar {

// a0..a_degree minimising the sum of squared residuals, for data with more
// than degree+1 distinct x (the solution is then unique).  All values finite.
std::vector<mpq_class> ExactLeastSquares(const float* x, const float* y, size_t count, int degree);

// For data whose x take only the values in `distinctX` (at most degree+1 of
// them): every polynomial through the mean y at each distinct x fits equally
// well, and this returns the one whose raw coefficients have the least
// Euclidean norm, W^T (W W^T)^-1 ybar with W the Vandermonde rows of the
// distinct x.  With exactly degree+1 values that is the unique interpolant.
std::vector<mpq_class> ExactThroughGroupMeans(const float* x, const float* y, size_t count,
                                              int degree, const std::vector<float>& distinctX);

}  // namespace quelmar
