// The finite extent of a chart series' values, taken from its columns in
// data-set order: the axis a series is plotted against spans it.  It is
// the extent a pass in chart order finds (the first of equal values kept),
// in a pass that weighs no point's place in chart order: of equal values
// only +0 and -0 differ, and only then is a place looked at.
#pragma once

#include <qcustomplot.h>

#include <cstddef>

#include "SeriesValues.h"

// The least and the greatest finite y[i] at a finite x[i] of the n points
// (x[i], y[i]), made into a range as QCPRange(least, greatest) makes it;
// with none, QCPRange(+inf, -inf).  Where the least or the
// greatest is 0 it is the zero first in chart order (ChartKeyImage, then
// the index), +0 or -0, as the pass in chart order keeps it.
QCPRange FiniteValueSpan(const float* x, const SeriesValues& y, size_t n);
