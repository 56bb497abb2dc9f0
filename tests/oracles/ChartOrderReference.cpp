/*
 * Looks for a key that is less than the one before it and sorts an index list only when it finds
 * one, so points already in order cost a single pass.
 */
#include "ChartOrderReference.h"

#include <algorithm>
#include <numeric>

#include "ChartOrder.h"

namespace corvan {

std::vector<int32_t> ChartOrderReference(const float* x, int32_t count) {
  std::vector<int32_t> order;
  const size_t n = size_t(std::max(count, 0));
  // Starting at 1 gives counts of 0 and 1, and negative ones clamped to 0, the empty result.
  size_t i = 1;
  while (i < n && !ChartKeyLess(x[i], x[i - 1])) ++i;
  if (i >= n) return order;
  order.resize(n);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [x](int32_t a, int32_t b) { return ChartKeyLess(x[a], x[b]); });
  return order;
}

}  // namespace corvan
