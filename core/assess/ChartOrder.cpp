#include "ChartOrder.h"

#include <algorithm>
#include <numeric>

#include "InParts.h"

namespace corvan {

std::vector<int32_t> ChartOrder(const float* x, int32_t count) {
  std::vector<int32_t> order;
  const size_t n = size_t(std::max(count, 0));
  const size_t parts = ThreadsFor(n, size_t{1} << 16);
  std::vector<char> ordered(parts);
  InParts(n, parts, [&](size_t part, size_t begin, size_t end) {
    size_t i = std::max<size_t>(begin, 1);
    while (i < end && !ChartKeyLess(x[i], x[i - 1])) ++i;
    ordered[part] = i >= end;
  });
  if (std::all_of(ordered.begin(), ordered.end(), [](char yes) { return yes != 0; })) return order;
  order.resize(size_t(count));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [x](int32_t a, int32_t b) { return ChartKeyLess(x[a], x[b]); });
  return order;
}

}  // namespace corvan
