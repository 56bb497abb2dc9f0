#include "UnorderedSummaryReference.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

#include "ColumnTables.h"
#include "InParts.h"

// Each point goes to the table of its pixel column, one table for each
// core's part of the points, joined at the end; the table is what the pass
// in chart order would have met in that column, since in chart order the
// columns come one after another, each whole.
std::optional<QVector<QCPGraphData>> LineSummaryUnorderedReference(const float* x,
                                                                   const SeriesValues& y, size_t n,
                                                                   double keyLow, double keyHigh,
                                                                   const LineScale& scale) {
  const auto columnOf = [&](double key) {
    return PixelFloor((key - scale.keyLower) * scale.scale);
  };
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
QVector<QCPGraphData> MarkerSummaryUnorderedReference(const float* x, const SeriesValues& y,
                                                      size_t n, const MarkerScale& s) {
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
