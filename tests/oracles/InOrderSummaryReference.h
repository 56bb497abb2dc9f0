// The chart's first passes over a series' points in chart order for its
// line and its markers, point by point, in one piece.  LineSummaryInOrder
// and MarkerSummaryInOrder (chart/ColumnSummary.h) are checked against
// them.
#pragma once

#include "ColumnSummary.h"

QVector<QCPGraphData> LineSummaryInOrderReference(const float* x, const ChartValues& y, int begin,
                                                  int end, const LineScale& scale);
QVector<QCPGraphData> MarkerSummaryInOrderReference(const float* x, const ChartValues& y, int begin,
                                                    int end, const MarkerScale& scale);
