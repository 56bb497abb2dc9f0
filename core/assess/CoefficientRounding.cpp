#include "CoefficientRounding.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <vector>

#include "InParts.h"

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

// Points below this many per thread are not worth a thread's start.
constexpr size_t kPointsPerThread = size_t{1} << 16;

// The smallest and the largest finite x and the largest finite |y| of the
// points begin .. end - 1, each at least 0 in size: 0 stands in for every
// value that is not finite, which changes no extreme.
struct Extent {
  float low = 0, high = 0, ymax = 0;
};

Extent ExtentOf(const float* x, const float* y, size_t begin, size_t end) {
  // In lanes without branches, which the compiler runs several points at a
  // time.
  constexpr size_t kLanes = 8;
  float low[kLanes], high[kLanes], ymaxs[kLanes];
  for (size_t l = 0; l < kLanes; ++l) low[l] = high[l] = ymaxs[l] = 0;
  auto take = [&](size_t l, size_t i) {
    const float v = std::fabs(x[i]) <= FLT_MAX ? x[i] : 0.0f;
    const float ay = std::fabs(y[i]);
    low[l] = std::min(low[l], v);
    high[l] = std::max(high[l], v);
    ymaxs[l] = std::max(ymaxs[l], ay <= FLT_MAX ? ay : 0.0f);
  };
  size_t i = begin;
  for (; i + kLanes <= end; i += kLanes) {
    for (size_t l = 0; l < kLanes; ++l) take(l, i + l);
  }
  for (; i < end; ++i) take(0, i);
  Extent extent;
  for (size_t l = 0; l < kLanes; ++l) {
    extent.low = std::min(extent.low, low[l]);
    extent.high = std::max(extent.high, high[l]);
    extent.ymax = std::max(extent.ymax, ymaxs[l]);
  }
  return extent;
}

}  // namespace

CoefficientRounding JudgeCoefficientRounding(const float* x, const float* y, int32_t numPoints,
                                             const float* coef, int32_t mmax, float stdDev) {
  CoefficientRounding judged;
  if (!std::isfinite(stdDev)) return judged;
  for (int32_t k = 0; k <= mmax; ++k) {
    if (!std::isfinite(coef[k])) return judged;
  }
  // On every core: a batch run judges every fit, up to 10^8 points, and
  // this pass should cost little beside the draw's.  The extremes are the
  // same however the points are split.
  const size_t n = numPoints > 0 ? static_cast<size_t>(numPoints) : 0;
  const size_t parts = ThreadsFor(n, kPointsPerThread);
  std::vector<Extent> extents(parts);
  InParts(n, parts, [&](size_t part, size_t begin, size_t end) {
    extents[part] = ExtentOf(x, y, begin, end);
  });
  float lowest = 0, highest = 0, ymax = 0;
  for (const Extent& extent : extents) {
    lowest = std::min(lowest, extent.low);
    highest = std::max(highest, extent.high);
    ymax = std::max(ymax, extent.ymax);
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
