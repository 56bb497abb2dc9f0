// The solver's streaming sums as they were first formed, one group of four
// points at a time on one thread: the oracle for the faster pass, whose
// sums must keep these bits, since the fit's answer (and its choice of
// method) follows from them.
#pragma once

#include <cstddef>

#include "ChebyshevSums.h"

namespace quelmar {

// SumChebyshev(x, y, count, degree, xMin, xMax, 1) as it first was: centre,
// scale, powers, moments and absYSum (the error bounds are left empty).
ChebyshevSums SumChebyshevReference(const float* x, const float* y, size_t count, int degree,
                                    float xMin, float xMax);

}  // namespace quelmar
