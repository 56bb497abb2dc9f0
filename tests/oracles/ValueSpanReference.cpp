#include "ValueSpanReference.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "ChartOrder.h"
#include "InParts.h"

// Of equal values the first in chart order is kept, the one of the smaller
// place (image of x, then index), which is what the pass in chart order
// keeps.
QCPRange FiniteValueSpanReference(const float* x, const SeriesValues& y, size_t n) {
  const double lower = std::numeric_limits<double>::infinity();
  const double upper = -lower;
  const size_t parts = corvan::ThreadsFor(n, size_t{1} << 16);
  struct Span {
    double low, high;
    uint64_t lowPlace = 0, highPlace = 0;
  };
  const auto placeOf = [x](size_t i) {
    return uint64_t(corvan::ChartKeyImage(x[i])) << 32 | uint64_t(i);
  };
  std::vector<Span> spans(parts, Span{lower, upper});
  const auto take = [](Span& s, double value, uint64_t place) {
    if (value < s.low || (value == s.low && place < s.lowPlace)) {
      s.low = value;
      s.lowPlace = place;
    }
    if (value > s.high || (value == s.high && place < s.highPlace)) {
      s.high = value;
      s.highPlace = place;
    }
  };
  corvan::InParts(n, parts, [&](size_t part, size_t begin, size_t end) {
    Span& s = spans[part];
    y.Blocks(begin, end, [&](size_t from, size_t to, const auto& valueAt) {
      for (size_t i = from; i < to; ++i) {
        const double value = valueAt(i);
        if (!std::isfinite(value) || !std::isfinite(x[i])) continue;
        // A place is looked at only between equal values.
        if (value < s.low || value > s.high || value == s.low || value == s.high)
          take(s, value, placeOf(i));
      }
    });
  });
  Span joined{lower, upper};
  for (const Span& s : spans) {
    if (s.low <= s.high) {
      take(joined, s.low, s.lowPlace);
      take(joined, s.high, s.highPlace);
    }
  }
  return QCPRange(joined.low, joined.high);
}
