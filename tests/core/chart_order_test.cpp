// Chart order, which the assessment counts the worst point in and the chart
// draws in: ChartOrder's permutation and ChartBefore's answers must be the
// same order, on data in order, out of order, with ties and with NaN.
#include "ChartOrder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace corvan {
namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

struct Case {
  const char* name;
  std::vector<float> x;
  std::vector<int32_t> order;  // empty: the points stand in chart order
};

const Case kCases[] = {
    {"none", {}, {}},
    {"one", {3}, {}},
    {"ascending", {1, 2, 2, 5}, {}},
    {"descending", {3, 2, 1}, {2, 1, 0}},
    {"ties keep data order", {2, 1, 2, 1}, {1, 3, 0, 2}},
    {"NaN last", {kNaN, 1, 2}, {1, 2, 0}},
    {"NaNs in data order", {kNaN, 5, kNaN, -1}, {3, 1, 0, 2}},
    {"NaN already last", {1, 2, kNaN, kNaN}, {}},
    {"signed zeros tie", {0.0f, -0.0f, -1}, {2, 0, 1}},
};

TEST(ChartOrder, TableOfCases) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const int32_t n = int32_t(c.x.size());
    EXPECT_EQ(ChartOrder(c.x.data(), n), c.order);
    // ChartBefore agrees with the permutation: each point goes before the
    // ones after it there and after the ones before it.
    std::vector<int32_t> order = c.order;
    if (order.empty()) {
      for (int32_t i = 0; i < n; ++i) order.push_back(i);
    }
    for (size_t a = 0; a < order.size(); ++a) {
      for (size_t b = 0; b < order.size(); ++b) {
        EXPECT_EQ(ChartBefore(c.x.data(), size_t(order[a]), size_t(order[b])), a < b)
            << "positions " << a << " and " << b;
      }
    }
  }
}

}  // namespace
}  // namespace corvan
