// A polynomial's residuals as doubles, each what the x87 gives for the
// measured single less the fitted one.
#pragma once

#include <cstddef>

#include "NarrowingRoute.h"

namespace corvan {

// residuals[i] = ValueColumn::Difference(y[i], fitted[i]) for
// 0 <= i < count, bit for bit, NaN payloads included.  The fastest route
// subtracts in doubles four points at a time where the processor has AVX2
// and keeps every difference that came out exact, which a difference of
// singles near each other always does; the x87 forms the rest.
void FormResiduals(const float* y, const float* fitted, size_t count, double* residuals,
                   NarrowingRoute route = NarrowingRoute::Fastest);

}  // namespace corvan
