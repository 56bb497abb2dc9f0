// The assessment as it was first written: one point after another, each
// power of x formed afresh.  Kept unchanged as the oracle that the fast
// AssessFit must match bit for bit.
#pragma once

#include <cstdint>

#include "Assessment.h"

namespace corvan {

FitAssessment AssessFitReference(const float* x, const float* y, int32_t numPoints, FitKind kind,
                                 const float* coef, int32_t mmax);

}  // namespace corvan
