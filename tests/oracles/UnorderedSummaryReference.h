// The chart's first passes in data-set order for the line and the markers
// of a series, one pass each.  SummariesUnordered (chart/ColumnSummary.h),
// which takes both in one pass, is checked against them.
#pragma once

#include <cstddef>
#include <optional>

#include "ColumnSummary.h"

// What LineSummaryInOrder gives for all the points in chart order, from
// the n points (x[i], y[i]) in data-set order, where every x is finite and
// lies in the pixel columns of keys keyLow .. keyHigh; nothing when a value
// is not finite.
std::optional<QVector<QCPGraphData>> LineSummaryUnorderedReference(const float* x,
                                                                   const SeriesValues& y, size_t n,
                                                                   double keyLow, double keyHigh,
                                                                   const LineScale& scale);

// What MarkerSummaryInOrder gives for all the points in chart order, from
// the n points in data-set order, every x finite.
QVector<QCPGraphData> MarkerSummaryUnorderedReference(const float* x, const SeriesValues& y,
                                                      size_t n, const MarkerScale& scale);
