// The two methods inside the library checked against each other, and the
// final rounding against IEEE 754.  The floating method may keep its answer
// only when its error bound proves that answer is the exact one rounded; if
// the bound ever failed, the automatic choice would differ from the exact
// method somewhere in these problems.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

#include "ExactNumbers.h"
#include "FitPolynomial.h"

namespace {

using quelmar::Method;

std::vector<float> FitWith(Method method, std::vector<float> x, std::vector<float> y, int degree) {
  std::vector<float> coef(static_cast<size_t>(degree) + 1);
  float* columns[2] = {x.data(), y.data()};
  quelmar::FitPolynomial(columns, coef.data(), static_cast<int32_t>(x.size()), degree, 1e-6f,
                         method);
  return coef;
}

std::vector<uint32_t> Bits(const std::vector<float>& values) {
  std::vector<uint32_t> bits;
  for (float v : values) bits.push_back(std::bit_cast<uint32_t>(v));
  return bits;
}

// Data of several shapes: spread, far from 0, over many magnitudes, two
// tight clusters, on a grid; a random polynomial plus some noise.
void MakeProblem(std::mt19937_64& random, size_t count, int degree, int shape,
                 std::vector<float>& x, std::vector<float>& y) {
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  const double offset = shape == 1 ? std::ldexp(1.0, static_cast<int>(random() % 12)) : 0.0;
  const double scale = std::ldexp(1.0, static_cast<int>(random() % 20) - 10);
  std::vector<double> c(static_cast<size_t>(degree) + 1);
  for (double& v : c) v = unit(random) * std::pow(10.0, static_cast<int>(random() % 5) - 2);
  x.resize(count);
  y.resize(count);
  for (size_t i = 0; i < count; ++i) {
    double v = 0.0;
    switch (shape) {
      case 0:
      case 1:
        v = offset + scale * unit(random);
        break;
      case 2:
        v = std::exp(7.0 * unit(random));
        break;
      case 3:
        v = scale * (unit(random) > 0 ? 1 : -1) * (1 + 1e-3 * unit(random));
        break;
      default:
        v = scale * std::round(8.0 * unit(random)) / 8.0;
        break;
    }
    x[i] = static_cast<float>(v);
    double p = 0.0;
    for (int k = degree; k >= 0; --k) p = p * (x[i] - offset) + c[static_cast<size_t>(k)];
    y[i] = static_cast<float>(p + (random() % 3 != 0 ? 1e-3 * unit(random) : 0.0));
  }
}

TEST(FitMethods, AutomaticChoiceAgreesWithTheExactMethodEverywhere) {
  std::mt19937_64 random(20240611);
  int floatingDiffers = 0;
  for (int trial = 0; trial < 1500; ++trial) {
    const int degree = static_cast<int>(random() % 10);
    const size_t count = static_cast<size_t>(degree) + 2 + random() % (trial % 10 == 0 ? 2000 : 60);
    std::vector<float> x, y;
    MakeProblem(random, count, degree, static_cast<int>(random() % 5), x, y);
    const auto exact = Bits(FitWith(Method::kExactOnly, x, y, degree));
    ASSERT_EQ(Bits(FitWith(Method::kAutomatic, x, y, degree)), exact) << "trial " << trial;
    floatingDiffers += Bits(FitWith(Method::kFloatingOnly, x, y, degree)) != exact;
  }
  // The problems are hard enough that the floating method alone misses
  // some: the agreement above is the bound's doing, not luck.
  EXPECT_GT(floatingDiffers, 0);
}

TEST(FitMethods, FloatingMethodAloneIsCorrectlyRoundedOnLargeNoisyData) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::vector<float> x(60000), y(60000);
  for (size_t i = 0; i < x.size(); ++i) {
    x[i] = static_cast<float>(5.0 + 5.0 * unit(random));
    y[i] = static_cast<float>(std::cos(x[i]) + 0.01 * unit(random));
  }
  EXPECT_EQ(Bits(FitWith(Method::kFloatingOnly, x, y, 5)),
            Bits(FitWith(Method::kExactOnly, x, y, 5)));
}

TEST(RoundToFloat, RoundsAsIeee754) {
  auto pow2 = [](long e) {
    mpq_class v = 1;
    if (e >= 0)
      mpq_mul_2exp(v.get_mpq_t(), v.get_mpq_t(), static_cast<mp_bitcnt_t>(e));
    else
      mpq_div_2exp(v.get_mpq_t(), v.get_mpq_t(), static_cast<mp_bitcnt_t>(-e));
    return v;
  };
  using quelmar::RoundToFloat;
  EXPECT_EQ(RoundToFloat(mpq_class(1, 3)), 1.0f / 3.0f);
  EXPECT_EQ(RoundToFloat(mpq_class(-2, 3)), -2.0f / 3.0f);
  // Halfway cases go to the even neighbour.
  EXPECT_EQ(RoundToFloat(1 + pow2(-24)), 1.0f);
  EXPECT_EQ(RoundToFloat(1 + 3 * pow2(-24)), 1.0f + 0x1p-22f);
  // Just above halfway goes up.
  EXPECT_EQ(RoundToFloat(1 + pow2(-24) + pow2(-80)), 1.0f + 0x1p-23f);
  // Subnormals, and below half the smallest one.
  EXPECT_EQ(RoundToFloat(3 * pow2(-151)), 0x1p-149f);
  EXPECT_EQ(RoundToFloat(pow2(-150)), 0.0f);
  EXPECT_EQ(RoundToFloat(5 * pow2(-150)), 0x1p-148f);  // 2.5 units: to even, 2 units
  // The top of the range: halfway to 2^128 overflows, just below does not.
  EXPECT_EQ(RoundToFloat(pow2(128) - pow2(103)), INFINITY);
  EXPECT_EQ(RoundToFloat(pow2(128) - pow2(103) - 1), FLT_MAX);
  EXPECT_EQ(RoundToFloat(-pow2(200)), -INFINITY);
  EXPECT_EQ(RoundToFloat(mpq_class(0)), 0.0f);
}

TEST(ExactValue, HoldsEveryBitOfALongDouble) {
  const long double value = 1.0L + 0x1p-63L;
  const mpq_class exact = quelmar::ExactValue(value);
  EXPECT_TRUE(exact - 1 == mpq_class(1, 1) / mpq_class(mpz_class(1) << 63));
  EXPECT_TRUE(quelmar::ExactValue(-0.375L) == mpq_class(-3, 8));
}

}  // namespace
