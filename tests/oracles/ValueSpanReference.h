// The chart's first pass for the finite extent of a series' values in
// data-set order: every point weighed by its place in chart order where
// its value ties an extreme.  FiniteValueSpan (chart/ValueSpan.h) is
// checked against it.
#pragma once

#include <qcustomplot.h>

#include <cstddef>

#include "SeriesValues.h"

QCPRange FiniteValueSpanReference(const float* x, const SeriesValues& y, size_t n);
