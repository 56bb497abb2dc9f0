// The numbers of a chart series are held as columns of the data set's own
// width: millions of points then cost 4 or 8 bytes per value, not the 16
// of a point of the chart library, and the x column is shared.  The y
// columns are the assessment's own (ValueColumn.h), shared with it where
// the points already stand in chart order.
#pragma once

#include "ValueColumn.h"

using ChartValues = corvan::ValueColumn;
