// The double route of FitPolynomial against the x87, bit for bit, where the
// two could part: sums that land next to a halfway point between singles,
// terms that cancel, and values at the ends of the ranges the route admits.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "PolynomialValues.h"

namespace corvan {
namespace {

// Every route over x, each value against EvalPoly; the first point that
// differs is reported.  Sizes that are not a multiple of a route's block
// make a narrower route or the x87 take a tail as well.
void ExpectSameValues(const std::vector<float>& x, const std::vector<float>& coef) {
  const auto mmax = static_cast<int32_t>(coef.size()) - 1;
  const struct {
    NarrowingRoute route;
    const char* name;
  } routes[] = {{NarrowingRoute::Fastest, "fastest"},
                {NarrowingRoute::FourLanes, "four-lane"},
                {NarrowingRoute::Extended, "x87"}};
  for (const auto& [route, name] : routes) {
    std::vector<float> got(x.size());
    FitPolynomial(x.data(), coef.data(), mmax, 0, x.size(), got.data(), route);
    for (size_t i = 0; i < x.size(); ++i) {
      const float want = EvalPoly(x[i], coef.data(), mmax);
      ASSERT_EQ(std::bit_cast<uint32_t>(got[i]), std::bit_cast<uint32_t>(want))
          << name << " route, point " << i << ", x = " << std::hexfloat << x[i] << ", got "
          << got[i] << ", want " << want;
    }
  }
}

TEST(PolynomialValues, TheDoubleRoutesRunHere) {
  // Not a requirement of the program, but without AVX2 every test below
  // compares the x87 with itself, and without AVX-512 the fastest route is
  // the four-lane one.
  if (!DoubleRouteAvailable()) GTEST_SKIP() << "no AVX2: the double route is not taken";
  if (!WideRouteAvailable()) GTEST_SKIP() << "no AVX-512: the eight-lane route is not taken";
}

// Sums that land next to the halfway point between two singles, from both
// sides, for every degree: the top term is made about half a single's
// spacing of the constant term, so that the sum's last bits decide which
// single it rounds to.
TEST(PolynomialValues, SumsNextToHalfwayPointsRoundAsOnTheX87) {
  std::mt19937 rng(20261215);
  std::uniform_real_distribution<float> unit(1.0f, 2.0f);
  for (int32_t degree = 1; degree <= 9; ++degree) {
    SCOPED_TRACE("degree " + std::to_string(degree));
    for (int round = 0; round < 40; ++round) {
      const float c0 = unit(rng) * (round % 2 ? -1.0f : 1.0f);
      // Half the spacing of singles at c0.
      const double half = std::ldexp(1.0, std::ilogb(c0) - 24);
      std::vector<float> x(4096 + 7);
      for (float& v : x) v = unit(rng);
      std::vector<float> coef(degree + 1, 0.0f);
      coef[0] = c0;
      // At xt the top term is half a spacing but for the rounding of its
      // coefficient and a unit of it; the points are xt and its
      // neighbours a unit or two away.
      const float xt = x[round];
      const float top = static_cast<float>(half / std::pow(static_cast<double>(xt), degree));
      coef[degree] = std::nextafter(top, round % 3 ? 0.0f : 1.0f);
      for (float& v : x) {
        v = std::nextafter(xt, v < 1.5f ? 0.0f : 3.0f);
        if (rng() % 4 == 0) v = std::nextafter(v, 3.0f);
      }
      ExpectSameValues(x, coef);
    }
  }
}

// Terms many times larger than their sum: the doubles' last bits are off by
// more than the single's spacing, so the x87 has to take these points.
TEST(PolynomialValues, CancellingTermsAsOnTheX87) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> spread(-1.0f, 1.0f);
  for (int32_t degree = 1; degree <= 9; ++degree) {
    SCOPED_TRACE("degree " + std::to_string(degree));
    for (int scale : {0, 10, 30, 60}) {
      std::vector<float> coef(degree + 1);
      for (int32_t k = 0; k <= degree; ++k) {
        coef[k] = std::ldexp(spread(rng), k % 2 ? scale : -scale / 2);
      }
      std::vector<float> x(1000);
      for (float& v : x) v = 3.0f * spread(rng);
      ExpectSameValues(x, coef);
    }
  }
}

// The points the x87's order of products shows in (see the assessment's
// equivalence test), each in a block of its own neighbours.
TEST(PolynomialValues, PowersAsTheX87FormsThem) {
  struct Case {
    int32_t degree;
    float x, c0, cTop;
  };
  const Case cases[] = {
      {4, 0x1.38e92ap+0f, -0x1.7f3616p+1f, 0x1.575b66p+0f},
      {5, 0x1.51aa7ep+0f, -0x1.5e740ap+1f, 0x1.5f1e44p-1f},
      {6, 0x1.c0d13cp+0f, -0x1.026a8cp+5f, 0x1.1cc4b8p+0f},
      {7, 0x1.2c05fap-1f, -0x1.a9e398p-7f, 0x1.187e04p-1f},
      {8, 0x1.f8b63ap+0f, -0x1.69998p+8f, 0x1.958bb4p+0f},
      {9, 0x1.8f0a2ep+0f, -0x1.42c3a4p+5f, 0x1.7c424cp-1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("degree " + std::to_string(c.degree));
    std::vector<float> coef(c.degree + 1, 0.0f);
    coef.front() = c.c0;
    coef.back() = c.cTop;
    std::vector<float> x(64);
    float v = c.x;
    for (size_t i = 0; i < 32; ++i) v = std::nextafter(v, 0.0f);
    for (float& each : x) each = v = std::nextafter(v, 4.0f);
    ExpectSameValues(x, coef);
  }
}

// The ends of what the double route admits, and what lies beyond them.
TEST(PolynomialValues, RangeEndsAsOnTheX87) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float xs[] = {0.0f,
                      -0.0f,
                      0x1p-60f,
                      std::nextafter(0x1p-60f, 0.0f),
                      -0x1p-60f,
                      0x1p60f,
                      std::nextafter(0x1p60f, inf),
                      -0x1p60f,
                      std::numeric_limits<float>::denorm_min(),
                      std::numeric_limits<float>::min(),
                      std::numeric_limits<float>::max(),
                      -std::numeric_limits<float>::max(),
                      inf,
                      -inf,
                      nan,
                      1.0f,
                      -1.0f,
                      0x1p14f,
                      0x1p-14f};
  std::vector<float> x;
  for (int copy = 0; copy < 4; ++copy) {
    for (float v : xs) x.push_back(copy % 2 ? v : -v);
  }
  const std::vector<std::vector<float>> coefficients = {
      {0, 1},
      {1, -1, 1, -1, 1, -1, 1, -1, 1, -1},
      // sums near the top of single range and past it
      {0x1p126f, 0x1p126f},
      {0, 0x1.fffffep127f, 0, 0x1.fffffep127f},
      {std::numeric_limits<float>::max(), 0, 0, 0, 0, 0, 0, 0, 0, 1},
      // sums near the bottom of the normal range and below it
      {0x1p-125f, 0x1p-126f},
      {0x1p-126f, -0x1p-126f, 0x1p-140f},
      {std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::denorm_min()},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, std::numeric_limits<float>::min()},
      // coefficients that are not finite, and zeros of both signs
      {0, inf},
      {-0.0f, -0.0f, 0.0f},
      {1, 0, 0, 0, 0, 0, 0, -inf, 0, 0},
  };
  for (const std::vector<float>& coef : coefficients) {
    SCOPED_TRACE("degree " + std::to_string(coef.size() - 1));
    ExpectSameValues(x, coef);
  }
}

}  // namespace
}  // namespace corvan
