/*
 * Thins a series to what shows at pixel resolution. The line pass keeps at most four points for
 * each run of points in one pixel column (first, lowest, highest, last) and one for each run of
 * non-finite points. The marker pass drops a point when the last marker kept in its row fell in
 * the same column. Both get their values through the accessor that Visit supplies, and return
 * points in index order.
 */
#include "InOrderSummaryReference.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace {

template <class Value>
QVector<QCPGraphData> LineSummaryOf(const float* x, const Value& valueAt, int begin, int end,
                                    double keyLower, double scale) {
  QVector<QCPGraphData> kept;
  bool broken = false;
  long column = 0;
  // A negative first means that no column is open.
  int first = -1, low = -1, high = -1, last = -1;
  double lowValue = 0, highValue = 0;
  const auto flush = [&]() {
    if (first < 0) return;
    int picks[] = {first, low, high, last};
    // Sorting the indices restores drawing order and puts repeats side by side: first 10, low 12,
    // high 10, last 15 becomes 10, 10, 12, 15 and keeps three points.
    std::sort(std::begin(picks), std::end(picks));
    for (int k = 0; k < 4; ++k) {
      if (k == 0 || picks[k] != picks[k - 1])
        kept.append(QCPGraphData(x[picks[k]], valueAt(picks[k])));
    }
    first = -1;
  };
  for (int i = begin; i < end; ++i) {
    const double key = x[i];
    const double value = valueAt(i);
    if (!std::isfinite(key) || !std::isfinite(value)) {
      // The open column must go out before the gap point to stay in order; points after the gap
      // then start afresh, even in the same column.
      flush();
      if (!broken) kept.append(QCPGraphData(key, value));
      broken = true;
      continue;
    }
    broken = false;
    const long c = PixelFloor((key - keyLower) * scale);
    if (first < 0 || c != column) {
      flush();
      column = c;
      first = low = high = last = i;
      lowValue = highValue = value;
      continue;
    }
    // Strict comparisons keep the earliest of equal extremes.
    if (value < lowValue) {
      low = i;
      lowValue = value;
    }
    if (value > highValue) {
      high = i;
      highValue = value;
    }
    last = i;
  }
  flush();
  return kept;
}

template <class Value>
QVector<QCPGraphData> MarkerSummaryOf(const float* x, const Value& valueAt, int begin, int end,
                                      const MarkerScale& s) {
  // The column in which each row was last given a marker.
  std::vector<int> markedIn(size_t(s.rows), -1);
  QVector<QCPGraphData> kept;
  const double offset = s.margin + 0.5;  // rounds to the nearest pixel
  for (int i = begin; i < end; ++i) {
    const double key = x[i];
    const double value = valueAt(i);
    // With margin 2, a point 3.6 pixels along gives 6.1, cut to 6 below: pixel 4 plus the margin.
    const double column = (key - s.keyLower) * s.keyScale + offset;
    const double row = (s.valueUpper - value) * s.valueScale + offset;
    // Also false for NaN and infinite places, which draw no marker.
    if (!(column >= 0 && column < s.columns && row >= 0 && row < s.rows)) continue;
    int& marked = markedIn[size_t(row)];
    // One remembered column per row is enough because keys in order do not return to an earlier
    // column; the initial -1 matches none.
    if (marked == int(column)) continue;
    marked = int(column);
    kept.append(QCPGraphData(key, value));
  }
  return kept;
}

}  // namespace

QVector<QCPGraphData> LineSummaryInOrderReference(const float* x, const ChartValues& y, int begin,
                                                  int end, const LineScale& scale) {
  return y.Visit([&](const auto& valueAt) {
    return LineSummaryOf(x, valueAt, begin, end, scale.keyLower, scale.scale);
  });
}

QVector<QCPGraphData> MarkerSummaryInOrderReference(const float* x, const ChartValues& y, int begin,
                                                    int end, const MarkerScale& scale) {
  return y.Visit(
      [&](const auto& valueAt) { return MarkerSummaryOf(x, valueAt, begin, end, scale); });
}
