#include "CoefficientRounding.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace corvan {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

CoefficientRounding Judge(const std::vector<float>& x, const std::vector<float>& y,
                          const std::vector<float>& coef, float stdDev) {
  return JudgeCoefficientRounding(x.data(), y.data(), static_cast<int32_t>(x.size()), coef.data(),
                                  static_cast<int32_t>(coef.size()) - 1, stdDev);
}

// The reach is each coefficient's half gap to the next single above it,
// times |x|^k at the x farthest from 0 (either sign), summed from a0 up.
TEST(CoefficientRounding, ReachSumsHalfGapsTimesPowersOfTheFarthestX) {
  const struct {
    const char* name;
    std::vector<float> x;
    std::vector<float> coef;
    long double reach;
    float farthest;
  } cases[] = {
      {"constant 1", {1, 2, 3}, {1.0f}, std::ldexp(1.0L, -24), 3},
      // Below a power of two the gap is half as wide; the gap above bounds.
      {"just below 2", {1, 2, 3}, {std::nextafter(2.0f, 0.0f)}, std::ldexp(1.0L, -24), 3},
      {"line, farthest negative",
       {-4, 1, 3},
       {0.0f, 1.0f},
       std::ldexp(1.0L, -150) + 4 * std::ldexp(1.0L, -24),
       -4},
      {"years, power 2",
       {1990, 2020, 2000},
       {0.0f, 0.0f, 3.0f},
       2021 * std::ldexp(1.0L, -150) + 2020.0L * 2020.0L * std::ldexp(1.0L, -23),
       2020},
      {"largest single", {1, 2, 3}, {FLT_MAX}, std::ldexp(1.0L, 103), 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<float> y(c.x.size(), 1.0f);
    const CoefficientRounding judged = Judge(c.x, y, c.coef, 0.5f);
    EXPECT_EQ(judged.Reach, c.reach);
    EXPECT_EQ(judged.FarthestX, c.farthest);
  }
}

// It hurts only when the reach is above the residual standard deviation and
// above 2^-16 of the largest |y|; a judgement that could not be made never
// hurts.
TEST(CoefficientRounding, HurtsAboveTheDeviationAndTheFloorOnly) {
  // a1 = 1 at x = 2^20: reach 2^-4 (a0's half gap, 2^-150, is lost in it).
  const std::vector<float> x{1, 2, 1048576};
  const std::vector<float> coef{0.0f, 1.0f};
  const struct {
    const char* name;
    std::vector<float> x;
    float ymax;
    float stdDev;
    bool hurts;
  } cases[] = {
      {"above both", x, 1000.0f, 0.01f, true},
      {"equal to the deviation", x, 1000.0f, 0.0625f, false},  // a0's gap is lost
      {"below the deviation", x, 1000.0f, 0.07f, false},
      {"exact fit, y large", x, 8192.0f, 0.0f, false},  // floor 2^-3
      {"exact fit, y small", x, 2048.0f, 0.0f, true},   // floor 2^-5
      {"deviation NaN", x, 1000.0f, kNaN, false},
      {"deviation infinite", x, 1000.0f, kInf, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> y(c.x.size(), 1.0f);
    y[0] = -c.ymax;
    EXPECT_EQ(Judge(c.x, y, coef, c.stdDev).Hurts, c.hurts);
  }
  EXPECT_FALSE(Judge(x, {1, 1, 1}, {kNaN, 1.0f}, 0.0f).Hurts);
  EXPECT_FALSE(Judge(x, {1, 1, 1}, {0.0f, kInf}, 0.0f).Hurts);
}

// Values that are not numbers say nothing of where x lies or how large y
// is; the mean x the advice names is that of the finite x.
TEST(CoefficientRounding, PassesOverValuesThatAreNotFinite) {
  // a1 = 1e6 has a half gap of 2^-5: reach 4 * 2^-5 against a floor of
  // 5 * 2^-16, so it hurts and the mean is there.
  const CoefficientRounding judged =
      Judge({kNaN, 2, -kInf, 4, 3}, {1, 3, 1, 5, kNaN}, {0.0f, 1e6f}, 0.0f);
  EXPECT_TRUE(judged.Hurts);
  EXPECT_EQ(judged.FarthestX, 4.0f);
  EXPECT_EQ(judged.MeanX, 3.0);
  // A large y beside a NaN x still sets the floor.
  EXPECT_FALSE(Judge({kNaN, 2, 4}, {1e6f, 3, 5}, {0.0f, 1e6f}, 0.0f).Hurts);
  EXPECT_FALSE(Judge({kNaN, kNaN}, {1, 1}, {1.0f}, kNaN).Hurts);
}

// A set large enough to be split between threads: the farthest x, the
// largest |y| and the values that are not finite each in another part.
TEST(CoefficientRounding, ExtremesOfASplitSetAreTheWholeSetsExtremes) {
  const size_t n = 300001;
  std::vector<float> x(n), y(n, 1.0f);
  for (size_t i = 0; i < n; ++i) x[i] = static_cast<float>(i % 1000) - 500;
  x[7] = kInf;
  x[n - 2] = -kInf;
  x[n / 2] = kNaN;
  y[n / 3] = -3e6f;
  y[n - 1] = kInf;
  x[n - 3] = -70000;  // the farthest, in the last part
  // a1 = 1e6, half gap 2^-5: reach 70000 * 2^-5 against a floor of
  // 3e6 * 2^-16 and a deviation of 2000.
  const CoefficientRounding judged = Judge(x, y, {0.0f, 1e6f}, 2000.0f);
  EXPECT_EQ(judged.FarthestX, -70000.0f);
  EXPECT_EQ(judged.Reach, std::ldexp(1.0L, -150) + 70000 * std::ldexp(1.0L, -5));
  EXPECT_TRUE(judged.Hurts);
  x[5] = 80000;  // farther still, in the first part
  EXPECT_EQ(Judge(x, y, {0.0f, 1e6f}, 2000.0f).FarthestX, 80000.0f);
  // The floor is set by the |y| in the middle part: 3e6 * 2^-16 is about
  // 45.8, above a reach of 500 * 2^-5.
  x[5] = 0;
  x[n - 3] = 0;
  EXPECT_FALSE(Judge(x, y, {0.0f, 1e6f}, 0.0f).Hurts);
}

}  // namespace
}  // namespace corvan
