// The words corvan-fit uses when a polynomial's coefficients, rounded to
// singles, can move the fitted curve more than the residuals show.
#pragma once

#include <string>

#include "CoefficientRounding.h"

namespace corvan {

// One sentence, without a line end, saying how far the rounding reaches and
// where, that the verdict and the point to delete may then be the
// rounding's, and what to do (shift x towards 0).  For a judgement that
// Hurts; stdDev is the residual standard deviation it was judged by.
std::string RoundingWarning(const CoefficientRounding& rounding, float stdDev);

}  // namespace corvan
