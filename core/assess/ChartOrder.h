// Chart order: the order in which the chart draws the points, and in which
// the footer counts the point it advises deleting.  Ascending x; equal x in
// data-set order; a NaN x after every number, NaNs among themselves in
// data-set order.  "Delete point N" names the chart's Nth point only because
// the assessment and the chart both take the order from here.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ValueColumn.h"

namespace corvan {

// Whether x value a goes before x value b, their places in the data set
// aside: a < b, or a is a number and b NaN.  A strict weak ordering whatever
// the values, so that a stable sort by it gives chart order.
inline bool ChartKeyLess(double a, double b) { return a < b || (std::isnan(b) && !std::isnan(a)); }

// The x value as an unsigned integer that orders as ChartKeyLess does:
// numbers ascend with their images, +0 and -0 share one image, and every NaN,
// whatever its sign and payload, has the largest, above +infinity's.  Equal
// images are exactly the values ChartKeyLess calls tied, so that a stable
// sort of the images is a stable sort by ChartKeyLess, and a point's place
// in chart order is that of (image, index) among the points' pairs.
inline uint32_t ChartKeyImage(float value) {
  uint32_t bits = std::bit_cast<uint32_t>(value);
  if ((bits & 0x7fffffffu) > 0x7f800000u) return 0xffffffffu;
  if (bits == 0x80000000u) bits = 0;
  return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

// Whether point j goes before point i in chart order.
inline bool ChartBefore(const float* x, size_t j, size_t i) {
  if (ChartKeyLess(x[j], x[i])) return true;
  return !ChartKeyLess(x[i], x[j]) && j < i;
}

// The points in chart order: their indices into the data set and their x
// values in that order, each alive while its pointer is held.  Both are null
// when the points stand in chart order already, as measurements mostly do.
struct ChartSort {
  std::shared_ptr<const int32_t> order;
  std::shared_ptr<const float> x;
  // The sort's own scratch, columns of count values that hold nothing the
  // caller needs: memory already touched, for columns put into chart order
  // after x.  Fresh memory costs more to fill than the filling itself.
  std::shared_ptr<SingleColumn> spare[2];
};

// Whether the count points stand in chart order already, asked with a part
// of the points on each core.
bool InChartOrder(const float* x, int32_t count);

// Sorts the count points into chart order.  Whether they stand in it
// already is asked with a part of the points on each core; when they do
// not, the sort takes a few passes over the points and, for a while, 16
// bytes a point, of which the 8 of the result stay.  The order may go as
// soon as the columns that follow x are in it.
ChartSort SortForChart(const float* x, int32_t count);

// The indices of SortForChart alone, as a vector; empty when the points
// stand in chart order.
std::vector<int32_t> ChartOrder(const float* x, int32_t count);

}  // namespace corvan
