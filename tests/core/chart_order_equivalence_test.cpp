// ChartOrder's radix sort against the stable merge sort it replaced
// (tests/oracles), index for index, and the x values it gives in that
// order bit for bit: on x values of every kind of bit
// pattern, many ties, every NaN and both zeros, and on sizes either side of
// the point where the sort takes a second thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "ChartOrder.h"
#include "ChartOrderReference.h"

namespace corvan {
namespace {

float FromBits(uint32_t bits) { return std::bit_cast<float>(bits); }

// Values whose order a sort of bit images could get wrong: both zeros, the
// smallest and largest denormals and normals of each sign, the infinities,
// and NaNs of both signs, quiet and signalling, with small and large
// payloads.
const std::vector<float> kAwkward = {
    FromBits(0x00000000),
    FromBits(0x80000000),
    FromBits(0x00000001),
    FromBits(0x80000001),
    FromBits(0x007fffff),
    FromBits(0x807fffff),
    FromBits(0x00800000),
    FromBits(0x80800000),
    FromBits(0x7f7fffff),
    FromBits(0xff7fffff),
    FromBits(0x7f800000),
    FromBits(0xff800000),
    FromBits(0x7fc00000),
    FromBits(0xffc00000),
    FromBits(0x7f800001),
    FromBits(0xff800001),
    FromBits(0x7fffffff),
    FromBits(0xffffffff),
    FromBits(0x7fa00000),
    1.0f,
    -1.0f,
    0.5f,
    -0.5f,
    FromBits(0x3f800001),
};

struct Input {
  const char* name;
  std::function<float(std::mt19937&, size_t i, size_t n)> value;
};

const Input kInputs[] = {
    {"any bit pattern", [](std::mt19937& r, size_t, size_t) { return FromBits(r()); }},
    {"few distinct values",
     [](std::mt19937& r, size_t, size_t) { return float(std::uniform_int_distribution(0, 7)(r)); }},
    {"awkward values",
     [](std::mt19937& r, size_t, size_t) {
       return kAwkward[std::uniform_int_distribution<size_t>(0, kAwkward.size() - 1)(r)];
     }},
    {"signed zeros and NaNs",
     [](std::mt19937& r, size_t, size_t) {
       const uint32_t pick[] = {0x00000000, 0x80000000, 0x7fc00000, 0xffc00001, 0x7f800001};
       return FromBits(pick[r() % 5]);
     }},
    {"denormals", [](std::mt19937& r, size_t, size_t) { return FromBits(r() & 0x807fffffu); }},
    {"measurements", [](std::mt19937& r, size_t,
                        size_t) { return std::uniform_real_distribution(0.0f, 100.0f)(r); }},
    {"ascending", [](std::mt19937&, size_t i, size_t) { return float(i) * 0.25f - 100.0f; }},
    {"descending", [](std::mt19937&, size_t i, size_t n) { return float(n - i) * 0.25f; }},
    {"ascending runs", [](std::mt19937&, size_t i, size_t) { return float(i % 1000); }},
    {"ascending, one point out",
     [](std::mt19937&, size_t i, size_t n) { return i == n / 2 ? -1.0f : float(i); }},
    {"ascending, NaN inside",
     [](std::mt19937&, size_t i, size_t n) {
       return i == n / 3 ? FromBits(0x7fc00000) : float(i);
     }},
};

TEST(ChartOrderEquivalence, MatchesTheMergeSort) {
  // Around the size at which the points are split between two threads
  // (2 * 65536), and a size where parts and digits fall unevenly.
  const size_t sizes[] = {0, 1, 2, 3, 17, 2048, 131071, 131072, 131073, 1000003};
  std::mt19937 random(2026);
  for (const Input& input : kInputs) {
    for (size_t n : sizes) {
      SCOPED_TRACE(std::string(input.name) + ", " + std::to_string(n) + " points");
      std::vector<float> x(n);
      for (size_t i = 0; i < n; ++i) x[i] = input.value(random, i, n);
      const std::vector<int32_t> order = ChartOrderReference(x.data(), int32_t(n));
      EXPECT_TRUE(ChartOrder(x.data(), int32_t(n)) == order);
      // The x values it gives in that order are the points' own, to the bit
      // (the zeros' signs and the NaNs' payloads too).
      const ChartSort sorted = SortForChart(x.data(), int32_t(n));
      ASSERT_EQ(sorted.x == nullptr, order.empty());
      bool same = true;
      for (size_t k = 0; k < order.size(); ++k) {
        same = same && std::bit_cast<uint32_t>(sorted.x.get()[k]) ==
                           std::bit_cast<uint32_t>(x[size_t(order[k])]);
      }
      EXPECT_TRUE(same);
    }
  }
}

}  // namespace
}  // namespace corvan
