#include "ValueSpan.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ChartOrder.h"
#include "InParts.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// v - v is 0 for a finite v alone: infinities and NaN give NaN.
inline bool Finite(double v) { return v - v == 0; }

// Widens [low, high] by the finite values at finite x of from .. to - 1,
// with no branch on a value, so that the work per point is a few
// instructions however the values fall.  Which of equal values is kept
// does not matter here, as only +0 and -0 are equal and differ, and those
// are settled apart (ZeroFirstInChartOrder).  A point not counted stands
// in as NaN, which no bound takes: min and max keep their second operand
// where either is NaN.
template <class ValueAt>
void Widen(const float* x, const ValueAt& valueAt, size_t from, size_t to, double& low,
           double& high) {
#if defined(__SSE2__)
  // The values of a stretch are formed into a buffer first, and weighed
  // there two at a time.
  constexpr size_t kStretch = 1024;
  alignas(16) double values[kStretch];
  const __m128d zero = _mm_setzero_pd();
  const __m128d none = _mm_set1_pd(kInfinity - kInfinity);
  __m128d lows = _mm_set1_pd(low);
  __m128d highs = _mm_set1_pd(high);
  size_t i = from;
  for (; i + 2 <= to;) {
    const size_t count = std::min(kStretch, (to - i) & ~size_t{1});
    for (size_t k = 0; k < count; ++k) values[k] = valueAt(i + k);
    for (size_t k = 0; k < count; k += 2, i += 2) {
      const __m128d v = _mm_load_pd(values + k);
      const __m128d key =
          _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(x + i))));
      // v - v is 0 for a finite v alone: infinities and NaN give NaN.
      const __m128d counts = _mm_and_pd(_mm_cmpeq_pd(_mm_sub_pd(v, v), zero),
                                        _mm_cmpeq_pd(_mm_sub_pd(key, key), zero));
      const __m128d counted = _mm_or_pd(_mm_and_pd(counts, v), _mm_andnot_pd(counts, none));
      lows = _mm_min_pd(counted, lows);
      highs = _mm_max_pd(counted, highs);
    }
  }
  alignas(16) double lanes[2];
  _mm_store_pd(lanes, lows);
  low = lanes[0] < lanes[1] ? lanes[0] : lanes[1];
  _mm_store_pd(lanes, highs);
  high = lanes[0] > lanes[1] ? lanes[0] : lanes[1];
#else
  size_t i = from;
#endif
  for (; i < to; ++i) {
    const double v = valueAt(i);
    if (!Finite(v) || !Finite(double(x[i]))) continue;
    low = v < low ? v : low;
    high = v > high ? v : high;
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
