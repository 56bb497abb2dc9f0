// The first pass over the points: what the fit must know before it can
// choose its method.
#pragma once

#include <cstddef>
#include <vector>

namespace quelmar {

struct PointScan {
  bool finite = true;  // no x or y is infinite or NaN
  float xMin = 0.0f;
  float xMax = 0.0f;
  // The distinct x values when there are at most `limit` of them; otherwise
  // limit + 1 of them, which says only that there are more.
  std::vector<float> distinctX;
};

// Reads each x and y once.  Distinct values are compared as numbers, so
// -0 and +0 are one value.
PointScan ScanPoints(const float* x, const float* y, size_t count, size_t limit);

}  // namespace quelmar
