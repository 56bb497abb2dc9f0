// What the chart hands the chart library to draw a series of far more
// points than the plot has pixel columns: the points that draw the same
// line and the same markers as all of them.  Two ways to the same answer:
// from columns in chart order, reading them once in that order, and from
// columns in data-set order, where each point is weighed by its place in
// chart order (ChartKeyImage, then its index) instead of being moved there.
// The second needs neither a sort nor copies of the columns in chart order,
// which for 10^8 points took more memory than the data set.
#pragma once

#include <qcustomplot.h>

#include <algorithm>
#include <cstddef>
#include <optional>

#include "ChartColumns.h"
#include "SeriesValues.h"

// The first index in [low, high) for which before(index) is false, where
// before holds for a leading part of the range.  It probes the indices that
// std::lower_bound probes, so that where NaN x at the end break that rule
// it still finds what the chart library's own search finds.
template <class Before>
int FirstNotBefore(int low, int high, const Before& before) {
  while (low < high) {
    const int mid = low + (high - low) / 2;
    if (before(mid))
      low = mid + 1;
    else
      high = mid;
  }
  return low;
}

// floor(v) for the pixel columns of points, whatever their distance from
// the plot: a point far outside it lands in a column of its own.
inline long PixelFloor(double v) {
  const double clamped = std::clamp(v, -1e9, 1e9);
  return long(clamped + 1e9) - long(1e9);
}

// The scale of a series' line: the pixel column of key x is
// PixelFloor((x - keyLower) * scale).
struct LineScale {
  double keyLower;
  double scale;
};

// The scale of its markers: a marker is drawn for the first point in chart
// order on each pixel of the plot widened by margin on every side, columns
// by rows pixels; (keyLower, valueUpper) is the plot's top left corner.
struct MarkerScale {
  double keyLower;
  double keyScale;
  double valueUpper;
  double valueScale;
  int columns;
  int rows;
  int margin;
};

// The points of begin .. end - 1 of columns in chart order that draw the
// same line: in each pixel column the first, the lowest, the highest and
// the last, in their order.  A point without a finite place breaks the
// line; of a run of such points one is kept.
QVector<QCPGraphData> LineSummaryInOrder(const float* x, const ChartValues& y, int begin, int end,
                                         const LineScale& scale);

// The points of begin .. end - 1 of columns in chart order that draw the
// same markers: the first on each pixel of the widened plot.
QVector<QCPGraphData> MarkerSummaryInOrder(const float* x, const ChartValues& y, int begin,
                                           int end, const MarkerScale& scale);

// What LineSummaryInOrder (when line is given) and MarkerSummaryInOrder
// give for all the points in chart order, from the n points (x[i], y[i])
// in data-set order, where every x is finite and, for the line, lies in
// the pixel columns of keys keyLow .. keyHigh; in one pass over the
// points.  Nothing when the line is asked for and a value is not finite:
// such a point breaks the line at its place in chart order, which a pass
// in data-set order does not know.
struct ColumnSummaries {
  QVector<QCPGraphData> line;
  QVector<QCPGraphData> markers;
};
std::optional<ColumnSummaries> SummariesUnordered(const float* x, const SeriesValues& y, size_t n,
                                                  double keyLow, double keyHigh,
                                                  const std::optional<LineScale>& line,
                                                  const MarkerScale& markers);
