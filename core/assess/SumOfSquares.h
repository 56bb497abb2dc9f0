// The running sum of squared residuals, narrowed to single after every
// point as the footer's digits require, and the range of the residuals it
// met, from which the worst point is found.
#pragma once

#include <cmath>
#include <cstddef>

#include "NarrowingRoute.h"

namespace corvan {

// The smallest and the largest residual a pass met: the values only, two
// comparisons a point beside the sum, not where each lies.  A NaN
// residual takes no part, and none is needed: it leaves the sum NaN, and
// then no worst point is looked for.
struct ResidualRange {
  double low = INFINITY;
  double high = -INFINITY;

  void Take(double r) {
    low = r < low ? r : low;
    high = r > high ? r : high;
  }
  void Join(const ResidualRange& other) {
    Take(other.low);
    Take(other.high);
  }
};

// sum + residual(i)^2 for begin <= i < end in turn, each addition formed in
// the extended format and narrowed to single, with range widened to take
// every residual.  residual(i) is a double; it may be read twice.
//
// The fastest route adds in doubles, whose chain from one point to the next
// is about half as long as the x87's store and reload of a single, and keeps
// the result when every step is vouched for; otherwise the x87 adds the
// whole stretch again.  With u = 2^-53 and q = r^2: the x87 squares and adds
// with 64-bit significands, the doubles with 53, so their q differ by less
// than 1.01 u q and their sums by less than 1.01 u q + 1.01 u |V|, which is
// under 2.1 u |V|: every term is at least zero, so nothing cancels.  The
// doubt allowed is 8 u |V|.  A sum of exactly zero is the same in both.
// The range is widened off the sum's chain, at no cost the chain's wait
// does not already pay.
template <class Residual>
float AddSquares(float sum, const Residual& residual, size_t begin, size_t end,
                 ResidualRange& range, NarrowingRoute route = NarrowingRoute::Fastest) {
  if (route != NarrowingRoute::Extended) {
    float s = sum;
    bool vouched = true;
    for (size_t i = begin; i < end; ++i) {
      const double r = residual(i);
      range.Take(r);
      const double v = static_cast<double>(s) + r * r;
      const float f = static_cast<float>(v);
      // Off the chain: the next point waits only for f.
      vouched &= NarrowsAlike(v, f, std::fabs(v) * 0x1p-50) | (v == 0.0);
      s = f;
    }
    if (vouched) return s;
  }
  for (size_t i = begin; i < end; ++i) {
    const long double wide = residual(i);
    if (route == NarrowingRoute::Extended) range.Take(static_cast<double>(wide));
    sum = static_cast<float>(sum + wide * wide);
  }
  return sum;
}

// AddSquares without the range.
template <class Residual>
float AddSquares(float sum, const Residual& residual, size_t begin, size_t end,
                 NarrowingRoute route = NarrowingRoute::Fastest) {
  ResidualRange unused;
  return AddSquares(sum, residual, begin, end, unused, route);
}

}  // namespace corvan
