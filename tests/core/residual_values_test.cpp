// The double route of FormResiduals against the x87's difference, bit for
// bit: differences that are exact in doubles and those that are not, zeros
// of both signs, infinities and NaN payloads.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "ResidualValues.h"
#include "ValueColumn.h"

namespace corvan {
namespace {

void ExpectSameResiduals(const std::vector<float>& y, const std::vector<float>& fitted) {
  for (NarrowingRoute route : {NarrowingRoute::Fastest, NarrowingRoute::Extended}) {
    std::vector<double> got(y.size());
    FormResiduals(y.data(), fitted.data(), y.size(), got.data(), route);
    for (size_t i = 0; i < y.size(); ++i) {
      const double want = ValueColumn::Difference(y[i], fitted[i]);
      ASSERT_EQ(std::bit_cast<uint64_t>(got[i]), std::bit_cast<uint64_t>(want))
          << "point " << i << std::hexfloat << ": " << y[i] << " - " << fitted[i];
    }
  }
}

TEST(FormResiduals, EdgeValuesAsOnTheX87) {
  const float inf = std::numeric_limits<float>::infinity();
  const float values[] = {0.0f,
                          -0.0f,
                          1.0f,
                          -1.0f,
                          0x1.fffffep0f,
                          0x1p25f,
                          0x1p-30f,  // far below 1: the difference is not exact
                          std::numeric_limits<float>::max(),
                          -std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::min(),
                          std::numeric_limits<float>::denorm_min(),
                          inf,
                          -inf,
                          std::numeric_limits<float>::quiet_NaN(),
                          std::bit_cast<float>(0x7fa00001u),  // signalling
                          std::bit_cast<float>(0xffc12345u)};
  // Every pair, in blocks of four and in a tail, so both routes see each.
  std::vector<float> y, fitted;
  for (float a : values) {
    for (float b : values) {
      y.push_back(a);
      fitted.push_back(b);
    }
  }
  y.push_back(3.0f);
  fitted.push_back(0x1p-40f);
  ExpectSameResiduals(y, fitted);
}

// Fitted values near the measured ones, as a fit gives, and now and then
// one far from it, where the doubles round and the x87 must answer.
TEST(FormResiduals, RandomPairsAsOnTheX87) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_int_distribution<int> exponent(-149, 127);
  for (int run = 0; run < 20; ++run) {
    std::vector<float> y(4099), fitted(y.size());
    for (size_t i = 0; i < y.size(); ++i) {
      y[i] = std::ldexp(unit(rng), run % 2 ? exponent(rng) : 6);
      fitted[i] = rng() % 8 ? y[i] * (1.0f + unit(rng) * 1e-3f)
                            : std::ldexp(unit(rng), exponent(rng));
      if (rng() % 64 == 0) fitted[i] = std::bit_cast<float>(static_cast<uint32_t>(rng()));
    }
    ExpectSameResiduals(y, fitted);
  }
}

}  // namespace
}  // namespace corvan
