#include "ColumnSummary.h"

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <vector>

#include "ChartOrder.h"
#include "InParts.h"

namespace {

template <class Value>
QVector<QCPGraphData> LineSummaryOf(const float* x, const Value& valueAt, int begin, int end,
                                    double keyLower, double scale) {
  QVector<QCPGraphData> kept;
  bool broken = false;
  long column = 0;
  int first = -1, low = -1, high = -1, last = -1;
  double lowValue = 0, highValue = 0;
  const auto flush = [&]() {
    if (first < 0) return;
    int picks[] = {first, low, high, last};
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
    const double column = (key - s.keyLower) * s.keyScale + offset;
    const double row = (s.valueUpper - value) * s.valueScale + offset;
    // Also false for NaN and infinite places, which draw no marker.
    if (!(column >= 0 && column < s.columns && row >= 0 && row < s.rows)) continue;
    int& marked = markedIn[size_t(row)];
    if (marked == int(column)) continue;
    marked = int(column);
    kept.append(QCPGraphData(key, value));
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

// A point's place in chart order, as one number: its x's image above its
// index, so that of two points the one with the smaller key goes first.
inline uint64_t PlaceKey(const float* x, size_t i) {
  return uint64_t(corvan::ChartKeyImage(x[i])) << 32 | uint64_t(i);
}
constexpr uint64_t kNoPlace = std::numeric_limits<uint64_t>::max();
inline size_t IndexOf(uint64_t place) { return size_t(place & 0xffffffffu); }

// What a pixel column of the line keeps, by place in chart order: its
// first and last point, and the first of its lowest and of its highest.
struct LineColumn {
  uint64_t first = kNoPlace, last = 0, low = 0, high = 0;
  double lowValue = 0, highValue = 0;

  void Take(uint64_t place, double value) {
    if (first == kNoPlace) {
      first = last = low = high = place;
      lowValue = highValue = value;
      return;
    }
    first = std::min(first, place);
    last = std::max(last, place);
    if (value < lowValue || (value == lowValue && place < low)) {
      low = place;
      lowValue = value;
    }
    if (value > highValue || (value == highValue && place < high)) {
      high = place;
      highValue = value;
    }
  }
  void Join(const LineColumn& other) {
    if (other.first == kNoPlace) return;
    if (first == kNoPlace) {
      *this = other;
      return;
    }
    first = std::min(first, other.first);
    last = std::max(last, other.last);
    if (other.lowValue < lowValue || (other.lowValue == lowValue && other.low < low)) {
      low = other.low;
      lowValue = other.lowValue;
    }
    if (other.highValue > highValue || (other.highValue == highValue && other.high < high)) {
      high = other.high;
      highValue = other.highValue;
    }
  }
};

// Beyond this many pixel columns between the outermost points the pass
// in data-set order gives way: the columns' table would outgrow the caches.
constexpr long kMostLineColumns = long{1} << 20;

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

// Each point goes to the table of its pixel column, one table for each
// core's part of the points, joined at the end; the table is what the pass
// in chart order would have met in that column, since in chart order the
// columns come one after another, each whole.
std::optional<QVector<QCPGraphData>> LineSummaryUnordered(const float* x, const SeriesValues& y,
                                                          size_t n, double keyLow,
                                                          double keyHigh, const LineScale& scale) {
  const auto columnOf = [&](double key) { return PixelFloor((key - scale.keyLower) * scale.scale); };
  const long lowest = columnOf(keyLow);
  const long count = columnOf(keyHigh) - lowest + 1;
  if (count <= 0 || count > kMostLineColumns) return std::nullopt;
  const size_t parts = corvan::ThreadsFor(n, size_t{1} << 16);
  std::vector<std::vector<LineColumn>> tables(parts);
  std::vector<char> broken(parts, 0);
  corvan::InParts(n, parts, [&](size_t part, size_t begin, size_t end) {
    std::vector<LineColumn>& table = tables[part];
    table.resize(size_t(count));
    y.Blocks(begin, end, [&](size_t from, size_t to, const auto& valueAt) {
      if (broken[part]) return;
      for (size_t i = from; i < to; ++i) {
        const double value = valueAt(i);
        const long c = columnOf(x[i]) - lowest;
        if (!std::isfinite(value) || c < 0 || c >= count) {
          broken[part] = 1;
          return;
        }
        table[size_t(c)].Take(PlaceKey(x, i), value);
      }
    });
  });
  if (std::find(broken.begin(), broken.end(), 1) != broken.end()) return std::nullopt;
  for (size_t p = 1; p < parts; ++p) {
    for (long c = 0; c < count; ++c) tables[0][size_t(c)].Join(tables[p][size_t(c)]);
  }
  QVector<QCPGraphData> kept;
  for (const LineColumn& column : tables[0]) {
    if (column.first == kNoPlace) continue;
    uint64_t picks[] = {column.first, column.low, column.high, column.last};
    std::sort(std::begin(picks), std::end(picks));
    for (int k = 0; k < 4; ++k) {
      if (k > 0 && picks[k] == picks[k - 1]) continue;
      const size_t i = IndexOf(picks[k]);
      kept.append(QCPGraphData(x[i], y.At(i)));
    }
  }
  return kept;
}

// Each pixel of the widened plot keeps the first point in chart order that
// lands on it, one table for each core's part of the points; the points so
// kept are then put in chart order.
QVector<QCPGraphData> MarkerSummaryUnordered(const float* x, const SeriesValues& y, size_t n,
                                             const MarkerScale& s) {
  const size_t cells = size_t(std::max(s.columns, 0)) * size_t(std::max(s.rows, 0));
  const size_t parts = corvan::ThreadsFor(n, size_t{1} << 16);
  std::vector<std::vector<uint64_t>> tables(parts);
  const double offset = s.margin + 0.5;  // rounds to the nearest pixel
  corvan::InParts(n, parts, [&](size_t part, size_t begin, size_t end) {
    std::vector<uint64_t>& table = tables[part];
    table.assign(cells, kNoPlace);
    y.Blocks(begin, end, [&](size_t from, size_t to, const auto& valueAt) {
      for (size_t i = from; i < to; ++i) {
        const double column = (double(x[i]) - s.keyLower) * s.keyScale + offset;
        const double row = (s.valueUpper - valueAt(i)) * s.valueScale + offset;
        // Also false for NaN and infinite places, which draw no marker.
        if (!(column >= 0 && column < s.columns && row >= 0 && row < s.rows)) continue;
        uint64_t& cell = table[size_t(row) * size_t(s.columns) + size_t(column)];
        cell = std::min(cell, PlaceKey(x, i));
      }
    });
  });
  std::vector<uint64_t> places;
  for (size_t c = 0; c < cells; ++c) {
    uint64_t place = kNoPlace;
    for (const std::vector<uint64_t>& table : tables) place = std::min(place, table[c]);
    if (place != kNoPlace) places.push_back(place);
  }
  std::sort(places.begin(), places.end());
  QVector<QCPGraphData> kept;
  kept.reserve(qsizetype(places.size()));
  for (const uint64_t place : places) {
    const size_t i = IndexOf(place);
    kept.append(QCPGraphData(x[i], y.At(i)));
  }
  return kept;
}
