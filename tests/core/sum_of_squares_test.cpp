// The double route of AddSquares against the x87, bit for bit, where the
// two could part: sums that land next to the halfway point between two
// singles, and values at the ends of single range.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "SumOfSquares.h"

namespace corvan {
namespace {

void ExpectSameSum(float start, const std::vector<double>& residuals) {
  const auto residual = [&](size_t i) { return residuals[i]; };
  const float fast = AddSquares(start, residual, 0, residuals.size(), NarrowingRoute::Fastest);
  float want = start;
  for (double r : residuals) {
    const long double wide = r;
    want = static_cast<float>(want + wide * wide);
  }
  EXPECT_EQ(std::bit_cast<uint32_t>(
                AddSquares(start, residual, 0, residuals.size(), NarrowingRoute::Extended)),
            std::bit_cast<uint32_t>(want));
  EXPECT_EQ(std::bit_cast<uint32_t>(fast), std::bit_cast<uint32_t>(want))
      << std::hexfloat << "start " << start << ", got " << fast << ", want " << want;
}

// Half the spacing of singles above s.
double HalfSpacing(float s) { return std::ldexp(1.0, std::ilogb(s) - 24); }

// A sum s, then one square that takes it to within k units of the x87's
// last place of the halfway point above s: the doubles land on the halfway
// point itself, where they round to even and the x87, for k > 0, rounds up.
TEST(AddSquares, SumsNextToHalfwayPointsAsOnTheX87) {
  for (float s : {1.0f, 1.5f, 0x1.fffffep0f, 3.0f, 0x1p20f, 0x1.234568p-40f, 0x1.8p100f}) {
    for (int k = -20; k <= 20; ++k) {
      SCOPED_TRACE(std::to_string(s) + ", k = " + std::to_string(k));
      const double q = HalfSpacing(s) + std::ldexp(static_cast<double>(k), std::ilogb(s) - 63);
      ExpectSameSum(s, {std::sqrt(q)});
      ExpectSameSum(0.0f, {std::sqrt(static_cast<double>(s)), std::sqrt(q)});
    }
  }
}

// Sums that land next to the halfway point below a power of two, where the
// spacing of singles halves.
TEST(AddSquares, SumsBelowAPowerOfTwoAsOnTheX87) {
  for (int e : {-100, 0, 1, 24, 100}) {
    const float below = std::nextafter(std::ldexp(1.0f, e), 0.0f);
    const double half = std::ldexp(1.0, e - 26);  // half the spacing below 2^e
    for (int k = -20; k <= 20; ++k) {
      SCOPED_TRACE("2^" + std::to_string(e) + ", k = " + std::to_string(k));
      ExpectSameSum(below, {std::sqrt(half + std::ldexp(static_cast<double>(k), e - 64))});
    }
  }
}

// Long runs of ordinary residuals, and now and then a value the doubles
// cannot vouch for.
TEST(AddSquares, RandomRunsAsOnTheX87) {
  std::mt19937 rng(11);
  std::normal_distribution<double> normal;
  const double odd[] = {0.0,
                        -0.0,
                        std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity(),
                        0x1p-149,
                        0x1p-600,
                        0x1p64,
                        0x1p200};
  for (int run = 0; run < 60; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const int scale = static_cast<int>(rng() % 80) - 40;
    std::vector<double> residuals(5000);
    for (double& r : residuals) {
      r = std::ldexp(static_cast<double>(static_cast<float>(normal(rng))), scale);
    }
    if (run % 3 == 0) residuals[rng() % residuals.size()] = odd[run / 3 % std::size(odd)];
    if (run % 5 == 0) residuals.assign(residuals.size(), 0.0);  // an exact fit
    ExpectSameSum(0.0f, residuals);
  }
}

// Sums at the ends of single range: past the largest single, and among
// the subnormals.
TEST(AddSquares, RangeEndsAsOnTheX87) {
  const float max = std::numeric_limits<float>::max();
  ExpectSameSum(max, {0x1p51});                        // short of the halfway point to 2^128
  ExpectSameSum(max, {0x1p52});                        // at it
  ExpectSameSum(max, {0x1p63});                        // beyond
  ExpectSameSum(0.0f, {0x1p-75, 0x1p-75, 0x1p-70});    // subnormal sums
  ExpectSameSum(0.0f, {0x1p-63, 0x1.8p-63, 0x1p-64});  // near the smallest normal
  ExpectSameSum(std::numeric_limits<float>::min(), {0x1p-76});  // half a subnormal spacing
}

}  // namespace
}  // namespace corvan
