/*
 * Checks AssessFit and EvalPoly against answers worked out by hand, on sets of three points or
 * fewer. The table-driven tests pass data, coefficients and a fit kind to AssessFit, then compare
 * the fitted values, residuals, deviation, verdict and worst point with those written in the
 * table. Footer rebuilds the expected sentence from the same text constants, so a change of
 * wording does not break the tests, while a change of number, verdict or advice does. Two tests
 * call EvalPoly directly to pin down how it rounds and which coefficients it reads.
 */
#include "Assessment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "Texts.h"

namespace corvan {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// The number comes in as text, so the expected footer does not depend on the formatting being
// tested. A worst of 0 means no point is named, and the advice to delete one is then left out,
// even for a poor fit.
std::string Footer(const char* number, bool poor, int worst) {
  std::string text = std::string(texts::kFooterStart) + number +
                     (poor ? texts::kVerdictPoor : texts::kVerdictGood);
  if (worst > 0) {
    text += texts::kDeleteHead + std::to_string(worst) + texts::kDeleteTail;
  }
  return text;
}

// Compared as integers, 0 and -0 differ and a NaN equals itself when its payload matches;
// comparing the doubles would do the opposite in both respects.
std::vector<uint64_t> Bits(const std::vector<double>& values) {
  std::vector<uint64_t> bits;
  for (double v : values) bits.push_back(std::bit_cast<uint64_t>(v));
  return bits;
}

// The test passes a count of 3 for each case, so x and y must hold three values each. Residuals
// are measured minus fitted.
struct PolynomialCase {
  const char* what;
  std::vector<float> x, y, coef;  // coef holds MMax + 1 values
  std::vector<double> fitted, residuals;
  float sumSquares, stdDev;
  bool poor;
  // Position counted from 1 in order of ascending x, not an index into the data; 0 when no point
  // is named. With x = 3, 1, 2 and the only residual at x = 3, the answer is 3 although that point
  // stands first in the data.
  int32_t worstPoint;
  // Six decimals. 0.0078125 lies exactly halfway between two of them and is expected as 0.007813;
  // rounding ties to even would give 0.007812.
  const char* footerNumber;
};

// Every value compared bit for bit: the places where the operation narrows
// decide the last digits, so a near miss is a fault.
TEST(AssessFit, JudgesPolynomialFitsToTheBit) {
  // The squares are divided by 1 throughout, so stdDev is the root of sumSquares: residuals -0.5,
  // 1, -0.5 give 1.5 and then 1.224745. Among residuals of equal magnitude a negative one is
  // preferred, and after that the earliest in chart order: with x = 3, 1, 2 and residuals 1, 1, 0
  // the point at x = 1 is named, as position 1.
  const PolynomialCase cases[] = {
      {"worst point by magnitude",
       {1, 2, 3},
       {1, 3, 2},
       {1, 0.5f},
       {1.5, 2, 2.5},
       {-0.5, 1, -0.5},
       1.5f,
       0x1.3988e2p+0f,
       true,
       2,
       "1.224745"},
      {"tie of magnitudes takes the negative residual",
       {1, 2, 3},
       {0, 1, 0},
       {0.5f, 0},
       {0.5, 0.5, 0.5},
       {-0.5, 0.5, -0.5},
       0.75f,
       0x1.bb67aep-1f,
       true,
       1,
       "0.866025"},
      {"worst point counted in chart order",
       {3, 1, 2},
       {4, 1, 2},
       {0, 1},
       {3, 1, 2},
       {1, 0, 0},
       1,
       1,
       true,
       3,
       "1.000000"},
      {"s exactly 0.5 is good",
       {1, 2, 3},
       {0, 0, 0.5f},
       {0, 0},
       {0, 0, 0},
       {0, 0, 0.5},
       0.25f,
       0.5f,
       false,
       0,
       "0.500000"},
      {"3.1 held as a single",
       {1, 2, 3},
       {1, 2, 3.1f},
       {0, 1},
       {1, 2, 3},
       {0, 0, 0x1.99998p-4},
       0x1.47adecp-7f,
       0x1.99998p-4f,
       false,
       0,
       "0.100000"},
      {"a point at x = 0 takes the constant",
       {0, 1, 2},
       {2, 3, 5},
       {2, 1},
       {2, 3, 4},
       {0, 0, 1},
       1,
       1,
       true,
       3,
       "1.000000"},
      {"perfect fit",
       {1, 2, 3},
       {2, 4, 6},
       {0, 2},
       {2, 4, 6},
       {0, 0, 0},
       0,
       0,
       false,
       0,
       "0.000000"},
      {"the half of the seventh decimal rounds up",
       {1, 2, 3},
       {0, 0, 0.0078125f},
       {0, 0},
       {0, 0, 0},
       {0, 0, 0.0078125},
       0x1p-14f,
       0x1p-7f,
       false,
       0,
       "0.007813"},
      {"MMax 9 on three points divides by 1",
       {1, 2, 3},
       {1, 512, 19684},
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
       {1, 512, 19683},
       {0, 0, 1},
       1,
       1,
       true,
       3,
       "1.000000"},
      {"equal x keep data-set order",
       {2, 1, 2},
       {3, 1, 3},
       {0, 1},
       {2, 1, 2},
       {1, 0, 1},
       2,
       0x1.6a09e6p+0f,
       true,
       2,
       "1.414214"},
      {"the first candidate in chart order",
       {3, 1, 2},
       {4, 2, 2},
       {0, 1},
       {3, 1, 2},
       {1, 1, 0},
       2,
       0x1.6a09e6p+0f,
       true,
       1,
       "1.414214"},
  };
  for (const PolynomialCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The degree follows from the number of coefficients, so the case with ten of them runs at
    // degree 9, well above what three points can determine.
    const int32_t mmax = static_cast<int32_t>(c.coef.size()) - 1;
    const FitAssessment a =
        AssessFit(c.x.data(), c.y.data(), 3, FitKind::Polynomial, c.coef.data(), mmax);
    EXPECT_THAT(Bits(a.Fitted), ElementsAreArray(Bits(c.fitted)));
    EXPECT_THAT(Bits(a.Residuals), ElementsAreArray(Bits(c.residuals)));
    EXPECT_EQ(std::bit_cast<uint32_t>(a.SumSquares), std::bit_cast<uint32_t>(c.sumSquares));
    EXPECT_EQ(std::bit_cast<uint32_t>(a.StdDev), std::bit_cast<uint32_t>(c.stdDev));
    EXPECT_EQ(a.Poor, c.poor);
    EXPECT_EQ(a.WorstPoint, c.worstPoint);
    EXPECT_EQ(a.FooterText, Footer(c.footerNumber, c.poor, c.worstPoint));
  }
}

TEST(EvalPoly, NarrowsTheRunningSumAfterEveryTerm) {
  // Each of the two small terms is half a step of 1 in single precision: on
  // its own it rounds away (ties to even); carried wide they would add up
  // to a whole step.
  const float coef[] = {1, 0x1p-24f, 0x1p-24f};
  EXPECT_EQ(EvalPoly(1, coef, 2), 1.0f);
}

TEST(EvalPoly, PowersOfZeroAndNegativeValues) {
  // These values and the powers of -2 are exact in single precision, so the sums -5.75 and -1.75
  // can be compared for equality without a tolerance.
  const float coef[] = {0.25f, 1, 1, 1};
  EXPECT_EQ(EvalPoly(0, coef, 3), 0.25f);  // 0^0 is 1
  EXPECT_EQ(EvalPoly(-2, coef, 3), 0.25f - 2 + 4 - 8);
  EXPECT_EQ(EvalPoly(-2, coef, 1), 0.25f - 2);  // reads coef[0..1] only
}

TEST(AssessFit, PowerLawUsesAmplitudeAndExponent) {
  // y = e^0 x^0.5 at perfect squares, the last point 0.5 too high.
  const float x[] = {1, 4, 9};
  const float y[] = {1, 2, 3.5f};
  const float coef[] = {0, 0.5f};  // ln A, B: nothing beyond is read
  // The 9 is deliberately larger than the two coefficients given: a power law must not take it as
  // a count of values to read.
  const FitAssessment a = AssessFit(x, y, 3, FitKind::PowerLaw, coef, 9);
  EXPECT_THAT(a.Fitted, ElementsAreArray({1.0, 2.0, 3.0}));
  EXPECT_THAT(a.Residuals, ElementsAreArray({0.0, 0.0, 0.5}));
  EXPECT_EQ(a.StdDev, 0.5f);
  EXPECT_FALSE(a.Poor);
  EXPECT_EQ(a.FooterText, Footer("0.500000", false, 0));
}

TEST(AssessFit, PowerLawAmplitudeIsTheExponentialOfCoefZero) {
  const float lnA = std::log(3.0f);
  const float x[] = {1, 2, 3};
  const float y[] = {0, 0, 0};
  const float coef[] = {lnA, 1};
  const FitAssessment a = AssessFit(x, y, 3, FitKind::PowerLaw, coef, 1);
  // The expected value repeats the order of conversions: ln A is widened from single, raised in
  // long double and narrowed to double once. At x = 1 the power is 1, so the fitted value is the
  // amplitude alone.
  const double amplitude =
      static_cast<double>(std::exp(static_cast<long double>(static_cast<double>(lnA))));
  EXPECT_EQ(a.Fitted[0], amplitude);
  EXPECT_EQ(a.Residuals[0], -amplitude);
  // ln 3 was rounded to single, so the amplitude is only close to 3 and 3 * 3 needs a tolerance.
  EXPECT_NEAR(a.Fitted[2], 9.0, 1e-5);
}

struct NonFiniteCase {
  const char* what;
  std::vector<float> x, y, coef;
  FitKind kind;
  const char* footerNumber;
};

// Whatever the values, the footer carries the deviation as a word, the fit
// is poor and no point is named.
TEST(AssessFit, NonFiniteDeviationIsPoorWithoutAdvice) {
  // An infinite residual has an infinite square and gives inf, while a NaN anywhere in the sum
  // stays NaN. In the case of 3e38 the residual still fits a single, but its square, 9e76, does
  // not.
  const NonFiniteCase cases[] = {
      {"NaN coefficient", {1, 2, 3}, {1, 2, 3}, {kNaN, 1}, FitKind::Polynomial, "nan"},
      {"NaN measured value", {1, 2, 3}, {1, kNaN, 3}, {0, 1}, FitKind::Polynomial, "nan"},
      {"infinite measured value", {1, 2, 3}, {1, 2, kInf}, {0, 1}, FitKind::Polynomial, "inf"},
      {"infinite coefficient", {1, 2, 3}, {1, 2, 3}, {0, kInf}, FitKind::Polynomial, "inf"},
      {"squares beyond single range", {1, 2, 3}, {3e38f, 0, 0}, {0, 0}, FitKind::Polynomial, "inf"},
      {"NaN x", {1, kNaN, 3}, {1, 2, 3}, {0, 1}, FitKind::Polynomial, "nan"},
      {"power law of a negative x", {-1, 2, 3}, {1, 2, 3}, {0, 0.5f}, FitKind::PowerLaw, "nan"},
      {"power law with ln A beyond range",
       {1, 2, 3},
       {1, 2, 3},
       {1e30f, 1},
       FitKind::PowerLaw,
       "inf"},
  };
  for (const NonFiniteCase& c : cases) {
    SCOPED_TRACE(c.what);
    const FitAssessment a = AssessFit(c.x.data(), c.y.data(), 3, c.kind, c.coef.data(),
                                      static_cast<int32_t>(c.coef.size()) - 1);
    EXPECT_FALSE(std::isfinite(a.StdDev));
    // A NaN compares false with any limit, so a plain test for a deviation above the limit would
    // call these fits good.
    EXPECT_TRUE(a.Poor);
    EXPECT_EQ(a.WorstPoint, 0);
    EXPECT_EQ(a.FooterText, Footer(c.footerNumber, true, 0));
    EXPECT_THAT(a.FooterText, Not(HasSubstr(texts::kDeleteHead)));
  }
}

TEST(AssessFit, NaNXGoesLastInChartOrder) {
  // x^0 is 1 even for a NaN x, so the fit stays finite and the point with
  // the NaN x, worst of all, must still be found: after every number.
  const float x[] = {kNaN, 1, 2};
  const float y[] = {5, 1, 1};
  const float coef[] = {0, 0};  // power law: A = 1, B = 0
  const FitAssessment a = AssessFit(x, y, 3, FitKind::PowerLaw, coef, 1);
  // The fitted value is 1 at all three points, so the residuals are 4, 0, 0 and the deviation is
  // the root of 16. The worst point is first in the data but third in the chart.
  EXPECT_EQ(a.StdDev, 4.0f);
  EXPECT_TRUE(a.Poor);
  EXPECT_EQ(a.WorstPoint, 3);
}

TEST(AssessFit, FewerThanThreePointsHaveNoDeviation) {
  const float x[] = {1, 2};
  const float y[] = {1, 5};
  const float coef[] = {0, 1};
  // With no points the data pointers are null as well, so an empty set must be handled without
  // reading them.
  for (int32_t n : {0, 1, 2}) {
    SCOPED_TRACE(n);
    const FitAssessment a =
        AssessFit(n ? x : nullptr, n ? y : nullptr, n, FitKind::Polynomial, coef, 1);
    EXPECT_EQ(a.Fitted.size(), static_cast<size_t>(n));
    EXPECT_EQ(a.Residuals.size(), static_cast<size_t>(n));
    EXPECT_TRUE(std::isnan(a.StdDev));
    EXPECT_TRUE(a.Poor);
    EXPECT_EQ(a.WorstPoint, 0);
    EXPECT_EQ(a.FooterText, Footer("nan", true, 0));
  }
  const FitAssessment two = AssessFit(x, y, 2, FitKind::Polynomial, coef, 1);
  // The sum of squares is still given when the deviation is not: residuals 0 and 3 make 9.
  EXPECT_EQ(two.SumSquares, 9.0f);
}

}  // namespace
}  // namespace corvan
