// The fast assessment against the first one, kept as the oracle: every
// output, bit for bit, on random data sets of every shape the values can
// take, large enough that the work is split between threads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Assessment.h"
#include "AssessmentReference.h"

namespace corvan {
namespace {

using ::testing::ElementsAreArray;

std::vector<uint64_t> Bits(const std::vector<double>& values) {
  std::vector<uint64_t> bits;
  bits.reserve(values.size());
  for (double v : values) bits.push_back(std::bit_cast<uint64_t>(v));
  return bits;
}

void ExpectSameAssessment(const std::vector<float>& x, const std::vector<float>& y, FitKind kind,
                          const std::vector<float>& coef, int32_t mmax) {
  const auto n = static_cast<int32_t>(x.size());
  const FitAssessment want = AssessFitReference(x.data(), y.data(), n, kind, coef.data(), mmax);
  const FitAssessment got = AssessFit(x.data(), y.data(), n, kind, coef.data(), mmax);
  // The vectors are compared whole first: a mismatch in a million values
  // then reports one line, not a million.
  const bool sameFitted = Bits(got.Fitted) == Bits(want.Fitted);
  const bool sameResiduals = Bits(got.Residuals) == Bits(want.Residuals);
  EXPECT_TRUE(sameFitted);
  EXPECT_TRUE(sameResiduals);
  if (n <= 100 && !sameFitted) {
    EXPECT_THAT(Bits(got.Fitted), ElementsAreArray(Bits(want.Fitted)));
  }
  if (n <= 100 && !sameResiduals) {
    EXPECT_THAT(Bits(got.Residuals), ElementsAreArray(Bits(want.Residuals)));
  }
  EXPECT_EQ(std::bit_cast<uint32_t>(got.SumSquares), std::bit_cast<uint32_t>(want.SumSquares));
  EXPECT_EQ(std::bit_cast<uint32_t>(got.StdDev), std::bit_cast<uint32_t>(want.StdDev));
  EXPECT_EQ(got.Poor, want.Poor);
  EXPECT_EQ(got.WorstPoint, want.WorstPoint);
  EXPECT_EQ(got.WorstIndex, want.WorstIndex);
  EXPECT_EQ(got.FooterText, want.FooterText);
  // The judgement alone, without the columns, has the same bits.
  const FitAssessment judged =
      AssessFit(x.data(), y.data(), n, kind, coef.data(), mmax, corvan::AssessedColumns::Drop);
  EXPECT_EQ(std::bit_cast<uint32_t>(judged.SumSquares), std::bit_cast<uint32_t>(want.SumSquares));
  EXPECT_EQ(std::bit_cast<uint32_t>(judged.StdDev), std::bit_cast<uint32_t>(want.StdDev));
  EXPECT_EQ(judged.Poor, want.Poor);
  EXPECT_EQ(judged.WorstPoint, want.WorstPoint);
  EXPECT_EQ(judged.WorstIndex, want.WorstIndex);
  EXPECT_EQ(judged.FooterText, want.FooterText);
}

// Values of the shapes that decide the last bits: ordinary ones of any
// scale, small integers (ties of residuals, exact fits, equal x), the
// extremes of single range, subnormals, zeros of both signs, infinities and
// NaN with their payloads.
class Values {
 public:
  explicit Values(uint32_t seed) : rng_(seed) {}

  float Any(int shape) {
    switch (shape) {
      case 0:
        return Uniform(-10, 10);
      case 1:
        return static_cast<float>(Int(-4, 4));
      case 2:
        return Scaled(-30, 30);
      case 3:
        return Scaled(-126, 127);
      case 4:
        return std::bit_cast<float>(Bits32());  // NaN, inf, subnormal included
      case 5: {
        static const float kEdges[] = {0.0f,
                                       -0.0f,
                                       1.0f,
                                       -1.0f,
                                       std::numeric_limits<float>::max(),
                                       -std::numeric_limits<float>::max(),
                                       std::numeric_limits<float>::min(),
                                       std::numeric_limits<float>::denorm_min(),
                                       -std::numeric_limits<float>::denorm_min(),
                                       0x1.fffffep-127f,
                                       std::numeric_limits<float>::infinity(),
                                       -std::numeric_limits<float>::infinity(),
                                       std::numeric_limits<float>::quiet_NaN(),
                                       std::bit_cast<float>(0x7fa00001u),  // signalling
                                       std::bit_cast<float>(0xffc12345u)};
        return kEdges[Int(0, std::size(kEdges) - 1)];
      }
      default:
        return Uniform(0, 1e-3f);
    }
  }

  // Mostly one shape per column, now and then an odd value among them.
  std::vector<float> Column(size_t n, int shape, bool oddValues) {
    std::vector<float> v(n);
    for (float& value : v) {
      value = oddValues && Int(0, 50) == 0 ? Any(Int(4, 5)) : Any(shape);
    }
    return v;
  }

  float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  uint32_t Bits32() { return static_cast<uint32_t>(rng_()); }

 private:
  float Scaled(int lowExponent, int highExponent) {
    return std::ldexp(Uniform(-1, 1), Int(lowExponent, highExponent));
  }

  std::mt19937 rng_;
};

struct Shape {
  int x, y, coef;
};

// Shapes of x, y and coefficients that are drawn together.
const Shape kShapes[] = {
    {0, 0, 0},  // ordinary
    {1, 1, 1},  // small integers: ties, exact fits, equal x
    {2, 2, 2},  // wide scales
    {6, 6, 0},  // tiny values
    {3, 3, 3},  // across the whole single range
    {4, 4, 4},  // any bit pattern
    {5, 5, 5},  // the edges only
    {0, 2, 4},
};

// A random polynomial fit of n points: coefficients that shrink with the
// power keep many fits finite; measured values near the curve give small
// residuals and good fits.
void ExpectSameOnRandomPolynomial(Values& v, const Shape& shape, size_t n, int32_t mmax, bool odd,
                                  bool shrinking, bool nearCurve) {
  const std::vector<float> x = v.Column(n, shape.x, odd);
  std::vector<float> coef = v.Column(mmax + 1, shape.coef, odd);
  if (shrinking) {
    for (int32_t k = 0; k <= mmax; ++k) coef[k] = std::ldexp(coef[k], -3 * k);
  }
  std::vector<float> y = v.Column(n, shape.y, odd);
  if (nearCurve) {
    for (size_t i = 0; i < n; ++i) y[i] = EvalPoly(x[i], coef.data(), mmax) + y[i] * 1e-3f;
  }
  ExpectSameAssessment(x, y, FitKind::Polynomial, coef, mmax);
}

TEST(AssessFitEquivalence, PolynomialOfEveryDegreeMatchesTheFirstAssessment) {
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    Values v(seed);
    const Shape shape = kShapes[seed % std::size(kShapes)];
    // Mostly small sets; every tenth is large enough to be split.
    const size_t n = seed % 10 == 0 ? 70000 + v.Int(0, 3000) : 3 + v.Int(0, 60);
    const int32_t mmax = v.Int(0, 10);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", degree " + std::to_string(mmax) + ", points " +
                 std::to_string(n));
    ExpectSameOnRandomPolynomial(v, shape, n, mmax, seed % 3 == 0, seed % 4 == 1, seed % 5 == 2);
    if (HasFailure()) return;
  }
}

// Sets large enough that the judgement alone (AssessedColumns::Drop) goes
// round its ring of fitted values a few times, its helpers held back while
// the sum catches up.
TEST(AssessFitEquivalence, JudgementAloneAcrossItsRingMatchesTheFirstAssessment) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    Values v(seed * 7919);
    const Shape shape = kShapes[seed % std::size(kShapes)];
    const size_t n = 300001 + v.Int(0, 9000);
    const int32_t mmax = 1 + 4 * int32_t(seed % 3);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", degree " + std::to_string(mmax));
    ExpectSameOnRandomPolynomial(v, shape, n, mmax, false, true, seed % 2 == 0);
    if (HasFailure()) return;
  }
}

TEST(AssessFitEquivalence, PowerLawMatchesTheFirstAssessment) {
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    Values v(seed * 7919);
    const Shape shape = kShapes[seed % std::size(kShapes)];
    const size_t n = seed % 10 == 0 ? 70000 + v.Int(0, 3000) : 3 + v.Int(0, 60);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", points " + std::to_string(n));
    const bool odd = seed % 3 == 0;
    std::vector<float> x = v.Column(n, shape.x, odd);
    // Negative x, where only whole exponents have a value, and positive x.
    if (seed % 2 == 0) {
      for (float& value : x) value = std::fabs(value);
    }
    std::vector<float> coef = {v.Any(shape.coef), v.Any(shape.coef)};
    if (seed % 4 == 1) coef[1] = static_cast<float>(v.Int(-3, 3));
    if (seed % 4 == 3) coef = {v.Uniform(-2, 2), v.Uniform(-2, 2)};
    const std::vector<float> y = v.Column(n, shape.y, odd);
    ExpectSameAssessment(x, y, FitKind::PowerLaw, coef, v.Int(1, 9));
    if (HasFailure()) return;
  }
}

struct EdgeCase {
  const char* what;
  std::vector<float> x, y, coef;
  FitKind kind;
};

TEST(AssessFitEquivalence, EdgeCasesMatchTheFirstAssessment) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float tiny = std::numeric_limits<float>::denorm_min();
  const float huge = std::numeric_limits<float>::max();
  const std::vector<float> degree9 = {0,          1, 0.05f,        -1.0f / 6, 0,
                                      1.0f / 120, 0, -1.0f / 5040, 0,         1.0f / 362880};
  const EdgeCase cases[] = {
      {"three points of degree 9", {1, 2, 3}, {1, 512, 19684}, degree9, FitKind::Polynomial},
      {"equal x everywhere", {2, 2, 2, 2}, {1, 3, 1, 3}, {0, 1}, FitKind::Polynomial},
      {"NaN x", {nan, 1, 2}, {1, 2, 3}, degree9, FitKind::Polynomial},
      {"NaN y", {1, 2, 3}, {1, nan, 3}, {0, 1}, FitKind::Polynomial},
      {"infinite x", {-inf, 0, inf}, {1, 2, 3}, {1, 1, 1}, FitKind::Polynomial},
      {"infinite coefficient", {1, 2, 3}, {1, 2, 3}, {0, inf, -inf}, FitKind::Polynomial},
      {"huge x to the ninth", {huge, -huge, 1}, {0, 0, 0}, degree9, FitKind::Polynomial},
      {"subnormal x and coefficients",
       {tiny, -tiny, 0x1p-140f},
       {tiny, 0, -tiny},
       {tiny, tiny, tiny, tiny},
       FitKind::Polynomial},
      {"squares beyond single range", {1, 2, 3}, {3e38f, 0, 0}, {0, 0}, FitKind::Polynomial},
      {"negative zero coefficient",
       {-0.0f, 0, 1},
       {-0.0f, 0, 0},
       {-0.0f, -0.0f},
       FitKind::Polynomial},
      {"power law, negative x and half power", {-1, 2, 3}, {1, 2, 3}, {0, 0.5f}, FitKind::PowerLaw},
      {"power law, negative x and whole power", {-2, -1, 3}, {4, 1, 9}, {0, 2}, FitKind::PowerLaw},
      {"power law, x zero with negative power", {0, 1, 2}, {1, 1, 1}, {0, -1}, FitKind::PowerLaw},
      {"power law, ln A beyond range", {1, 2, 3}, {1, 2, 3}, {1e30f, 1}, FitKind::PowerLaw},
      {"power law, NaN x", {nan, 1, 2}, {5, 1, 1}, {0, 0}, FitKind::PowerLaw},
      {"power law, subnormal x", {tiny, 1, 2}, {0, 1, 2}, {0, 1}, FitKind::PowerLaw},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectSameAssessment(c.x, c.y, c.kind, c.coef, static_cast<int32_t>(c.coef.size()) - 1);
  }
}

struct PowerOrderCase {
  int32_t degree;
  float x, c0, cTop;  // coef = c0, 0, ..., 0, cTop
  float fitted;       // the first assessment's value at x
};

// Random values almost never show in which order a power was multiplied
// out: the last bit of an extended product is lost in the single sum.  These
// points were searched for: c0 cancels all but the lowest bits of the top
// term, so that value differs, for the degree given, when x^k is multiplied
// out one factor at a time, or as x times the power below.
TEST(AssessFitEquivalence, PowersAreFormedInTheOrderOfTheFirstAssessment) {
  const PowerOrderCase cases[] = {
      {4, 0x1.38e92ap+0f, -0x1.7f3616p+1f, 0x1.575b66p+0f, -0x1.8b399ap-30f},
      {5, 0x1.51aa7ep+0f, -0x1.5e740ap+1f, 0x1.5f1e44p-1f, -0x1.0ad58cp-27f},
      {6, 0x1.c0d13cp+0f, -0x1.026a8cp+5f, 0x1.1cc4b8p+0f, 0x1.3d3a6cp-33f},
      {7, 0x1.2c05fap-1f, -0x1.a9e398p-7f, 0x1.187e04p-1f, 0x1.7f632p-43f},
      {8, 0x1.f8b63ap+0f, -0x1.69998p+8f, 0x1.958bb4p+0f, 0x1.41d5cp-36f},
      {9, 0x1.8f0a2ep+0f, -0x1.42c3a4p+5f, 0x1.7c424cp-1f, 0x1.c2091ep-29f},
  };
  for (const PowerOrderCase& c : cases) {
    SCOPED_TRACE("degree " + std::to_string(c.degree));
    std::vector<float> coef(c.degree + 1, 0.0f);
    coef.front() = c.c0;
    coef.back() = c.cTop;
    const std::vector<float> x = {c.x, 1, 2};
    const std::vector<float> y = {0, 0, 0};
    ExpectSameAssessment(x, y, FitKind::Polynomial, coef, c.degree);
    const FitAssessment a =
        AssessFit(x.data(), y.data(), 3, FitKind::Polynomial, coef.data(), c.degree);
    EXPECT_EQ(std::bit_cast<uint64_t>(a.Fitted[0]),
              std::bit_cast<uint64_t>(static_cast<double>(c.fitted)));
  }
}

// A set large enough for every core, with the worst point in the last part
// and x descending, so that chart order runs against the parts.
TEST(AssessFitEquivalence, WorstPointFoundAcrossParts) {
  const size_t n = 200003;
  std::vector<float> x(n), y(n);
  for (size_t i = 0; i < n; ++i) {
    x[i] = static_cast<float>(n - i);
    y[i] = static_cast<float>(i % 7);
  }
  y[n - 5] = 40;
  y[3] = -40;  // the same magnitude: the negative one is named
  ExpectSameAssessment(x, y, FitKind::Polynomial, {3, 0}, 1);
  const FitAssessment a = AssessFit(x.data(), y.data(), static_cast<int32_t>(n),
                                    FitKind::Polynomial, std::vector<float>{3, 0}.data(), 1);
  EXPECT_EQ(a.WorstPoint, static_cast<int32_t>(n - 3));
  EXPECT_EQ(a.WorstIndex, 3);
}

// The largest residual met again and again, in chunks far apart, with
// equal x among them and chart order running against the data: the point
// named is the first of them in chart order, whether the fitted values are
// kept or go round the ring and are formed again for the search.
TEST(AssessFitEquivalence, WorstPointAmongTiesInManyChunks) {
  const size_t n = 300001;
  std::vector<float> x(n), y(n);
  for (size_t i = 0; i < n; ++i) {
    x[i] = static_cast<float>((n - i) / 4);
    y[i] = static_cast<float>(i % 5);
  }
  for (size_t i = 7; i < n; i += 20011) y[i] = 40;
  for (size_t i : {40000, 250001, 250000}) y[i] = -40;  // 250000 and 250001 share an x
  const std::vector<float> coef = {1, 0};
  ExpectSameAssessment(x, y, FitKind::Polynomial, coef, 1);
  for (AssessedColumns columns : {AssessedColumns::Keep, AssessedColumns::Drop}) {
    const FitAssessment a = AssessFit(x.data(), y.data(), static_cast<int32_t>(n),
                                      FitKind::Polynomial, coef.data(), 1, columns);
    EXPECT_EQ(a.WorstIndex, 250000);
  }
}

}  // namespace
}  // namespace corvan
