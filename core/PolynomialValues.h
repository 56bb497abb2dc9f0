// The fitted polynomial's values, each the single that the extended format
// gives when the running sum is narrowed after every term.
#pragma once

#include <cstddef>
#include <cstdint>

namespace corvan {

// The fitted polynomial at x: the running sum narrowed to single after
// every term.  Reads coef[0..mmax] only.
float EvalPoly(float x, const float* coef, int32_t mmax);

// How FitPolynomial may work.  Extended takes every point through the x87;
// Fastest takes most points through doubles, four at a time, where the
// processor has AVX2, and hands the x87 every point whose single the
// doubles cannot vouch for.  Both give the same bits; Extended is there so
// that a test can hold one against the other.
enum class PolynomialRoute { Fastest, Extended };

// fitted[i] = EvalPoly(x[i], coef, mmax) for begin <= i < end.
void FitPolynomial(const float* x, const float* coef, int32_t mmax, size_t begin, size_t end,
                   float* fitted, PolynomialRoute route = PolynomialRoute::Fastest);

// Whether Fastest can take the double route on this processor.
bool DoubleRouteAvailable();

}  // namespace corvan
