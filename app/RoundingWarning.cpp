/*
 * Turns a finished rounding judgement into the warning's text; whether a warning is due is for the
 * caller to settle beforehand.
 */
#include "RoundingWarning.h"

#include <cstdio>

namespace corvan {

std::string RoundingWarning(const CoefficientRounding& rounding, float stdDev) {
  char text[512];
  // %.6Lg needs Reach to stay a long double. Output past 511 characters would be cut, not overrun.
  std::snprintf(text, sizeof text,
                "warning: the coefficients' rounding to single precision alone can move the "
                "fitted curve by up to %.6Lg at x = %.9g, more than the residual standard "
                "deviation %.6g; the verdict and the point to delete may come from that "
                "rounding, not from the data.  Shift x towards 0 (for example, subtract the "
                "mean x, %.9g) and fit again.",
                rounding.Reach, static_cast<double>(rounding.FarthestX),
                static_cast<double>(stdDev), rounding.MeanX);
  return text;
}

}  // namespace corvan
