// The fitted polynomial's values, each the single that the extended format
// gives when the running sum is narrowed after every term.
#pragma once

#include <cstddef>
#include <cstdint>

#include "NarrowingRoute.h"

namespace corvan {

// The fitted polynomial at x: the running sum narrowed to single after
// every term.  Reads coef[0..mmax] only.
float EvalPoly(float x, const float* coef, int32_t mmax);

// fitted[i] = EvalPoly(x[i], coef, mmax) for begin <= i < end.  The
// fastest route takes the doubles eight points at a time where the
// processor has AVX-512, four where it has AVX2.
void FitPolynomial(const float* x, const float* coef, int32_t mmax, size_t begin, size_t end,
                   float* fitted, NarrowingRoute route = NarrowingRoute::Fastest);

// Whether Fastest can take the double route on this processor, and
// whether eight points at a time.
bool DoubleRouteAvailable();
bool WideRouteAvailable();

}  // namespace corvan
