#include "ColumnSummary.h"

#include <cmath>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <vector>

#include "ColumnTables.h"
#include "InParts.h"

namespace {

// The end of the run of points from i on for which before(j) holds, where
// it holds for a leading part of [i, end) and for i itself: found by
// strides that double, then halving, so that a run of k points costs about
// 2 log k looks, however many points follow it.
template <class Before>
int RunEnd(int i, int end, const Before& before) {
  int low = i + 1;  // before(low - 1) holds
  int stride = 1;
  while (low < end) {
    const int probe = low + std::min(stride, end - low) - 1;
    if (!before(probe)) return FirstNotBefore(low, probe, before);
    low = probe + 1;
    stride *= 2;
  }
  return end;
}

// In chart order the points of one pixel column stand together, so that a
// column's end is found by a search over the keys and its points are read
// for their values alone.
template <class Value>
QVector<QCPGraphData> LineSummaryOf(const float* x, const Value& valueAt, int begin, int end,
                                    double keyLower, double scale) {
  QVector<QCPGraphData> kept;
  bool broken = false;
  const auto columnOf = [&](int i) { return PixelFloor((double(x[i]) - keyLower) * scale); };
  int i = begin;
  while (i < end) {
    const double key = x[i];
    const double value = valueAt(i);
    // A point without a finite place breaks the line; of a run of such
    // points one is kept.
    if (!std::isfinite(key) || !std::isfinite(value)) {
      if (!broken) kept.append(QCPGraphData(key, value));
      broken = true;
      ++i;
      continue;
    }
    broken = false;
    // The keys after i that are finite and of i's column lead the rest:
    // columns grow with the keys, and keys that are not finite lie last.
    const long column = columnOf(i);
    const int columnEnd =
        RunEnd(i, end, [&](int j) { return std::isfinite(x[j]) && columnOf(j) <= column; });
    // Of the column's points up to the first value that is not finite: the
    // first, the first lowest, the first highest and the last.
    int low = i, high = i, last = i;
    double lowValue = value, highValue = value;
    for (int j = i + 1; j < columnEnd; ++j) {
      const double v = valueAt(j);
      if (!std::isfinite(v)) break;
      low = v < lowValue ? j : low;
      lowValue = v < lowValue ? v : lowValue;
      high = v > highValue ? j : high;
      highValue = v > highValue ? v : highValue;
      last = j;
    }
    int picks[] = {i, low, high, last};
    std::sort(std::begin(picks), std::end(picks));
    for (int k = 0; k < 4; ++k) {
      if (k == 0 || picks[k] != picks[k - 1])
        kept.append(QCPGraphData(x[picks[k]], valueAt(picks[k])));
    }
    i = last + 1;
  }
  return kept;
}

// The points of one pixel column stand together here too: the column is
// found once for each, and each point's row alone is weighed.
template <class Value>
QVector<QCPGraphData> MarkerSummaryOf(const float* x, const Value& valueAt, int begin, int end,
                                      const MarkerScale& s) {
  // The column in which each row was last given a marker.
  std::vector<int> markedIn(size_t(s.rows), -1);
  QVector<QCPGraphData> kept;
  const double offset = s.margin + 0.5;  // rounds to the nearest pixel
  const double columns = s.columns;
  const double rows = s.rows;
  const auto columnAt = [&](int i) { return (double(x[i]) - s.keyLower) * s.keyScale + offset; };
  int i = begin;
  while (i < end) {
    const double at = columnAt(i);
    // Also false for NaN and infinite keys, which draw no marker.
    if (!(at >= 0 && at < columns)) {
      ++i;
      continue;
    }
    const int column = int(at);
    const int columnEnd = RunEnd(i, end, [&](int j) {
      const double c = columnAt(j);
      return c >= 0 && c < columns && int(c) <= column;
    });
    for (int j = i; j < columnEnd; ++j) {
      const double value = valueAt(j);
      const double row = (s.valueUpper - value) * s.valueScale + offset;
      if (!(row >= 0 && row < rows)) continue;
      int& marked = markedIn[size_t(int(row))];
      if (marked == column) continue;
      marked = column;
      kept.append(QCPGraphData(x[j], value));
    }
    i = columnEnd;
  }
  return kept;
}

// Runs summary(from, to) over begin .. end - 1 in parts on every core and
// joins the parts in order.  The parts meet where the pixel column that
// columnOf(key) gives changes, and each summary keeps or drops points by
// their column alone, so the joined summary is the one of a single pass.
template <class Summary, class ColumnOf>
QVector<QCPGraphData> SummaryInParts(const float* x, int begin, int end, const Summary& summary,
                                     const ColumnOf& columnOf) {
  const size_t parts = corvan::ThreadsFor(size_t(end - begin), size_t{1} << 16);
  std::vector<int> bounds{begin};
  for (size_t p = 1; p < parts; ++p) {
    int at = begin + int((end - begin) * p / parts);
    if (!std::isfinite(x[at])) break;  // NaN and infinite x lie at the ends
    const long column = columnOf(x[at]);
    at = FirstNotBefore(bounds.back(), at, [&](int i) { return !(columnOf(x[i]) >= column); });
    if (at > bounds.back()) bounds.push_back(at);
  }
  bounds.push_back(end);
  std::vector<QVector<QCPGraphData>> pieces(bounds.size() - 1);
  corvan::InParts(pieces.size(), pieces.size(), [&](size_t part, size_t, size_t) {
    pieces[part] = summary(bounds[part], bounds[part + 1]);
  });
  QVector<QCPGraphData> joined;
  for (const QVector<QCPGraphData>& piece : pieces) joined += piece;
  return joined;
}

}  // namespace

QVector<QCPGraphData> LineSummaryInOrder(const float* x, const ChartValues& y, int begin, int end,
                                         const LineScale& scale) {
  return y.Visit([&](const auto& valueAt) {
    return SummaryInParts(
        x, begin, end,
        [&](int from, int to) {
          return LineSummaryOf(x, valueAt, from, to, scale.keyLower, scale.scale);
        },
        [&](double key) { return PixelFloor((key - scale.keyLower) * scale.scale); });
  });
}

QVector<QCPGraphData> MarkerSummaryInOrder(const float* x, const ChartValues& y, int begin,
                                           int end, const MarkerScale& scale) {
  return y.Visit([&](const auto& valueAt) {
    return SummaryInParts(
        x, begin, end,
        [&](int from, int to) { return MarkerSummaryOf(x, valueAt, from, to, scale); },
        [&](double key) {
          return PixelFloor((key - scale.keyLower) * scale.keyScale + scale.margin + 0.5);
        });
  });
}

// Each point goes to the table of its line's pixel column and to the
// table of its marker's pixel, one table of each for each core's part of
// the points, joined at the end; a column's table is what the pass in chart
// order would have met in that column, since in chart order the columns
// come one after another, each whole, and a pixel's is the first point in
// chart order that lands on it.  One pass serves both, so that a line's
// values are read, or formed again, once.
std::optional<ColumnSummaries> SummariesUnordered(const float* x, const SeriesValues& y, size_t n,
                                                  double keyLow, double keyHigh,
                                                  const std::optional<LineScale>& line,
                                                  const MarkerScale& s) {
  const auto columnOf = [&](double key) {
    return PixelFloor((key - line->keyLower) * line->scale);
  };
  long lowest = 0;
  long count = 0;
  if (line) {
    lowest = columnOf(keyLow);
    count = columnOf(keyHigh) - lowest + 1;
    if (count <= 0 || count > kMostLineColumns) return std::nullopt;
  }
  const size_t cells = size_t(std::max(s.columns, 0)) * size_t(std::max(s.rows, 0));
  const size_t parts = corvan::ThreadsFor(n, size_t{1} << 16);
  struct Tables {
    std::vector<uint64_t> markers;
    std::vector<LineColumn> line;
    bool broken = false;
  };
  std::vector<Tables> tables(parts);
  const double offset = s.margin + 0.5;  // rounds to the nearest pixel
  // withLine is a constant of the loop, so that a series without a line
  // pays nothing for it.
  const auto pass = [&](Tables& t, size_t begin, size_t end, auto withLine) {
    y.Blocks(begin, end, [&](size_t from, size_t to, const auto& valueAt) {
      if (t.broken) return;
      for (size_t i = from; i < to; ++i) {
        const double key = x[i];
        const double value = valueAt(i);
        const uint64_t place = PlaceKey(x, i);
        if constexpr (decltype(withLine)::value) {
          // A value that is not finite breaks the line at its place in
          // chart order, which this pass does not know.
          const long c = columnOf(key) - lowest;
          if (!std::isfinite(value) || c < 0 || c >= count) {
            t.broken = true;
            return;
          }
          t.line[size_t(c)].Take(place, value);
        }
        const double column = (key - s.keyLower) * s.keyScale + offset;
        const double row = (s.valueUpper - value) * s.valueScale + offset;
        // Also false for NaN and infinite places, which draw no marker.
        if (!(column >= 0 && column < s.columns && row >= 0 && row < s.rows)) continue;
        uint64_t& cell = t.markers[size_t(int(row)) * size_t(s.columns) + size_t(int(column))];
        if (place < cell) cell = place;
      }
    });
  };
  corvan::InParts(n, parts, [&](size_t part, size_t begin, size_t end) {
    Tables& t = tables[part];
    t.markers.assign(cells, kNoPlace);
    if (line) {
      t.line.resize(size_t(count));
      pass(t, begin, end, std::true_type());
    } else {
      pass(t, begin, end, std::false_type());
    }
  });
  for (const Tables& t : tables) {
    if (t.broken) return std::nullopt;
  }

  ColumnSummaries kept;
  if (line) {
    for (size_t p = 1; p < parts; ++p) {
      for (long c = 0; c < count; ++c) tables[0].line[size_t(c)].Join(tables[p].line[size_t(c)]);
    }
    for (const LineColumn& column : tables[0].line) {
      if (column.first == kNoPlace) continue;
      uint64_t picks[] = {column.first, column.low, column.high, column.last};
      std::sort(std::begin(picks), std::end(picks));
      for (int k = 0; k < 4; ++k) {
        if (k > 0 && picks[k] == picks[k - 1]) continue;
        const size_t i = IndexOf(picks[k]);
        kept.line.append(QCPGraphData(x[i], y.At(i)));
      }
    }
  }
  std::vector<uint64_t> places;
  for (size_t c = 0; c < cells; ++c) {
    uint64_t place = kNoPlace;
    for (const Tables& t : tables) place = std::min(place, t.markers[c]);
    if (place != kNoPlace) places.push_back(place);
  }
  std::sort(places.begin(), places.end());
  kept.markers.reserve(qsizetype(places.size()));
  for (const uint64_t place : places) {
    const size_t i = IndexOf(place);
    kept.markers.append(QCPGraphData(x[i], y.At(i)));
  }
  return kept;
}
