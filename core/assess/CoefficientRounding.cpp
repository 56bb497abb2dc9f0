#include "CoefficientRounding.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace corvan {
namespace {

// Half the gap above the single c: the most that rounding to the nearest
// single can have moved the value c stands for (below a power of two the gap
// is half as wide, so the gap above bounds both sides).  The largest single
// has no finite neighbour above; its gap below is as wide.
long double HalfUlp(float c) {
  const long double a = std::fabs(c);
  const float above = std::nextafter(std::fabs(c), INFINITY);
  if (std::isinf(above)) return (a - std::nextafter(std::fabs(c), 0.0f)) / 2;
  return (above - a) / 2;
}

}  // namespace

CoefficientRounding JudgeCoefficientRounding(const float* x, const float* y, int32_t numPoints,
                                             const float* coef, int32_t mmax, float stdDev) {
  CoefficientRounding judged;
  if (!std::isfinite(stdDev)) return judged;
  for (int32_t k = 0; k <= mmax; ++k) {
    if (!std::isfinite(coef[k])) return judged;
  }
  // In lanes without branches, which the compiler runs several points at a
  // time: a batch run judges every fit, up to 10^8 points, and this pass
  // should cost little beside the draw's.  A value that is not finite
  // stands in as 0, which changes no extreme.
  constexpr int32_t kLanes = 8;
  float low[kLanes], high[kLanes], ymaxs[kLanes];
  for (int32_t l = 0; l < kLanes; ++l) low[l] = high[l] = ymaxs[l] = 0;
  auto take = [&](int32_t l, int64_t i) {
    const float v = std::fabs(x[i]) <= FLT_MAX ? x[i] : 0.0f;
    const float ay = std::fabs(y[i]);
    low[l] = std::min(low[l], v);
    high[l] = std::max(high[l], v);
    ymaxs[l] = std::max(ymaxs[l], ay <= FLT_MAX ? ay : 0.0f);
  };
  int64_t i = 0;
  for (; i + kLanes <= numPoints; i += kLanes) {
    for (int32_t l = 0; l < kLanes; ++l) take(l, i + l);
  }
  for (; i < numPoints; ++i) take(0, i);
  float lowest = 0, highest = 0, ymax = 0;
  for (int32_t l = 0; l < kLanes; ++l) {
    lowest = std::min(lowest, low[l]);
    highest = std::max(highest, high[l]);
    ymax = std::max(ymax, ymaxs[l]);
  }
  const float farthest = -lowest > highest ? lowest : highest;
  judged.FarthestX = farthest;
  const long double ax = std::fabs(static_cast<long double>(farthest));
  long double power = 1;
  for (int32_t k = 0; k <= mmax; ++k) {
    judged.Reach += HalfUlp(coef[k]) * power;
    power *= ax;
  }
  const long double floor = std::ldexp(static_cast<long double>(ymax), -16);
  judged.Hurts = judged.Reach > stdDev && judged.Reach > floor;
  // The mean is for the advice only, so only a fit that is warned about
  // pays the second pass.
  if (judged.Hurts) {
    double sum = 0;
    int64_t counted = 0;
    for (int64_t j = 0; j < numPoints; ++j) {
      if (!std::isfinite(x[j])) continue;
      sum += x[j];
      ++counted;
    }
    judged.MeanX = counted == 0 ? 0 : sum / static_cast<double>(counted);
  }
  return judged;
}

}  // namespace corvan
