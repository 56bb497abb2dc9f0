#include "PointScan.h"

#include <algorithm>

#include "VectorClones.h"

namespace quelmar {
namespace {

using Lanes = float __attribute__((vector_size(32)));
constexpr size_t kLanes = 8;

struct RangeAndCheck {
  float xMin, xMax;
  bool finite;
};

// x - x is 0 for every finite x and NaN otherwise, so one sum of such
// differences checks both columns; the lanes keep it a vector loop.
QUELMAR_VECTOR_CLONES
RangeAndCheck MeasureColumns(const float* x, const float* y, size_t count) {
  Lanes low, high, check = {};
  for (size_t l = 0; l < kLanes; ++l) low[l] = high[l] = x[0];
  size_t i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    Lanes vx, vy;
    __builtin_memcpy(&vx, x + i, sizeof vx);
    __builtin_memcpy(&vy, y + i, sizeof vy);
    low = vx < low ? vx : low;
    high = vx > high ? vx : high;
    check += (vx - vx) + (vy - vy);
  }
  RangeAndCheck result{low[0], high[0], true};
  float tail = 0.0f;
  for (size_t l = 0; l < kLanes; ++l) {
    result.xMin = std::min(result.xMin, low[l]);
    result.xMax = std::max(result.xMax, high[l]);
    tail += check[l];
  }
  for (; i < count; ++i) {
    result.xMin = std::min(result.xMin, x[i]);
    result.xMax = std::max(result.xMax, x[i]);
    tail += (x[i] - x[i]) + (y[i] - y[i]);
  }
  result.finite = tail == 0.0f;
  return result;
}

}  // namespace

PointScan ScanPoints(const float* x, const float* y, size_t count, size_t limit) {
  PointScan scan;
  if (count == 0) return scan;
  const RangeAndCheck measured = MeasureColumns(x, y, count);
  scan.finite = measured.finite;
  scan.xMin = measured.xMin;
  scan.xMax = measured.xMax;
  if (!scan.finite) return scan;
  // Typical data show limit + 1 distinct values within the first few points,
  // which ends this loop; only data with few distinct x read on to the end.
  for (size_t i = 0; i < count && scan.distinctX.size() <= limit; ++i) {
    if (std::find(scan.distinctX.begin(), scan.distinctX.end(), x[i]) == scan.distinctX.end()) {
      scan.distinctX.push_back(x[i]);
    }
  }
  return scan;
}

}  // namespace quelmar
