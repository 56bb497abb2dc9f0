// The running sum of squared residuals, narrowed to single after every
// point as the footer's digits require.
#pragma once

#include <cmath>
#include <cstddef>

#include "NarrowingRoute.h"

namespace corvan {

// sum + residual(i)^2 for begin <= i < end in turn, each addition formed in
// the extended format and narrowed to single.  residual(i) is a double; it
// may be read twice.
//
// The fastest route adds in doubles, whose chain from one point to the next
// is about half as long as the x87's store and reload of a single, and keeps
// the result when every step is vouched for; otherwise the x87 adds the
// whole stretch again.  With u = 2^-53 and q = r^2: the x87 squares and adds
// with 64-bit significands, the doubles with 53, so their q differ by less
// than 1.01 u q and their sums by less than 1.01 u q + 1.01 u |V|, which is
// under 2.1 u |V|: every term is at least zero, so nothing cancels.  The
// doubt allowed is 8 u |V|.  A sum of exactly zero is the same in both.
template <class Residual>
float AddSquares(float sum, const Residual& residual, size_t begin, size_t end,
                 NarrowingRoute route = NarrowingRoute::Fastest) {
  if (route != NarrowingRoute::Extended) {
    float s = sum;
    bool vouched = true;
    for (size_t i = begin; i < end; ++i) {
      const double r = residual(i);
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
    sum = static_cast<float>(sum + wide * wide);
  }
  return sum;
}

}  // namespace corvan
