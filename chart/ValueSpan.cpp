#include "ValueSpan.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "ChartOrder.h"
#include "InParts.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// v - v is 0 for a finite v alone: infinities and NaN give NaN.
inline bool Finite(double v) { return v - v == 0; }

// Widens [low, high] by the finite values at finite x of from .. to - 1.
// Four lanes with no branch on a value, so that the work per point is a few
// instructions however the values fall; which of equal values a lane keeps
// does not matter here, as only +0 and -0 are equal and differ, and those
// are settled apart (ZeroFirstInChartOrder).
template <class ValueAt>
void Widen(const float* x, const ValueAt& valueAt, size_t from, size_t to, double& low,
           double& high) {
  constexpr size_t kLanes = 4;
  double lows[kLanes], highs[kLanes];
  for (size_t l = 0; l < kLanes; ++l) {
    lows[l] = low;
    highs[l] = high;
  }
  size_t i = from;
  for (; i + kLanes <= to; i += kLanes) {
    for (size_t l = 0; l < kLanes; ++l) {
      const double v = valueAt(i + l);
      // NaN compares false with every bound, so a point not counted is one
      // whose value stands in as NaN.
      const double counted = Finite(v) && Finite(double(x[i + l])) ? v : kInfinity - kInfinity;
      lows[l] = counted < lows[l] ? counted : lows[l];
      highs[l] = counted > highs[l] ? counted : highs[l];
    }
  }
  for (; i < to; ++i) {
    const double v = valueAt(i);
    if (!Finite(v) || !Finite(double(x[i]))) continue;
    lows[0] = v < lows[0] ? v : lows[0];
    highs[0] = v > highs[0] ? v : highs[0];
  }
  for (size_t l = 0; l < kLanes; ++l) {
    low = lows[l] < low ? lows[l] : low;
    high = highs[l] > high ? highs[l] : high;
  }
}

// Of the points whose value is +0 or -0 at a finite x, the value of the one
// first in chart order; called only when there is one.
double ZeroFirstInChartOrder(const float* x, const SeriesValues& y, size_t n, size_t parts) {
  constexpr uint64_t kNone = std::numeric_limits<uint64_t>::max();
  struct Zero {
    uint64_t place = kNone;
    double value = 0;
  };
  std::vector<Zero> zeros(parts);
  corvan::InParts(n, parts, [&](size_t part, size_t begin, size_t end) {
    Zero& z = zeros[part];
    y.Blocks(begin, end, [&](size_t from, size_t to, const auto& valueAt) {
      for (size_t i = from; i < to; ++i) {
        const double v = valueAt(i);
        if (v != 0 || !Finite(double(x[i]))) continue;
        const uint64_t place = uint64_t(corvan::ChartKeyImage(x[i])) << 32 | uint64_t(i);
        if (place < z.place) z = {place, v};
      }
    });
  });
  Zero first;
  for (const Zero& z : zeros) {
    if (z.place < first.place) first = z;
  }
  return first.value;
}

}  // namespace

QCPRange FiniteValueSpan(const float* x, const SeriesValues& y, size_t n) {
  const size_t parts = corvan::ThreadsFor(n, size_t{1} << 16);
  struct Bounds {
    double low = kInfinity, high = -kInfinity;
  };
  std::vector<Bounds> spans(parts);
  corvan::InParts(n, parts, [&](size_t part, size_t begin, size_t end) {
    Bounds& s = spans[part];
    y.Blocks(begin, end, [&](size_t from, size_t to, const auto& valueAt) {
      Widen(x, valueAt, from, to, s.low, s.high);
    });
  });
  double low = kInfinity, high = -kInfinity;
  for (const Bounds& s : spans) {
    low = s.low < low ? s.low : low;
    high = s.high > high ? s.high : high;
  }
  if (low <= high && (low == 0 || high == 0)) {
    const double zero = ZeroFirstInChartOrder(x, y, n, parts);
    if (low == 0) low = zero;
    if (high == 0) high = zero;
  }
  return QCPRange(low, high);
}
