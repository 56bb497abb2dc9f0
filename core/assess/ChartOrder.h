// Chart order: the order in which the chart draws the points, and in which
// the footer counts the point it advises deleting.  Ascending x; equal x in
// data-set order; a NaN x after every number, NaNs among themselves in
// data-set order.  "Delete point N" names the chart's Nth point only because
// the assessment and the chart both take the order from here.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvan {

// Whether x value a goes before x value b, their places in the data set
// aside: a < b, or a is a number and b NaN.  A strict weak ordering whatever
// the values, so that a stable sort by it gives chart order.
inline bool ChartKeyLess(double a, double b) { return a < b || (std::isnan(b) && !std::isnan(a)); }

// Whether point j goes before point i in chart order.
inline bool ChartBefore(const float* x, size_t j, size_t i) {
  if (ChartKeyLess(x[j], x[i])) return true;
  return !ChartKeyLess(x[i], x[j]) && j < i;
}

// The count points in chart order, as indices into the data set; empty when
// they stand in it already, as measurements mostly do.  Whether they do is
// asked with a part of the points on each core; when they do not, the sort
// takes a few passes over the points and, for a while, 16 bytes a point.
std::vector<int32_t> ChartOrder(const float* x, int32_t count);

}  // namespace corvan
