// What the caller relies on beyond accuracy: the edges of the argument
// ranges, non-finite data, and never touching memory outside the arrays.
#include <sys/mman.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "TessivLibrary.h"

namespace {

using Contract = TessivLibrary;

TEST_F(Contract, NoPointsGiveTheZeroPolynomial) {
  EXPECT_EQ(Fit({}, {}, 3), std::vector<float>(4, 0.0f));
  // A negative count reads nothing, like no points at all.
  EXPECT_EQ(Fit({1, 2, 3}, {1, 2, 3}, 2, 1e-6f, -5), std::vector<float>(3, 0.0f));
}

TEST_F(Contract, NonFiniteDataGiveNonFiniteCoefficients) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<float> x = {0, 1, 2, 3, 4, 5};
  const std::vector<float> y = {1, 3, 2, 5, 4, 6};
  for (int i = 0; i < 4; ++i) {
    std::vector<float> badX = x, badY = y;
    (i < 2 ? badX : badY)[3] = i % 2 ? inf : nan;
    for (int degree : {1, 9}) {
      for (float c : Fit(badX, badY, degree)) EXPECT_FALSE(std::isfinite(c)) << "case " << i;
    }
  }
}

TEST_F(Contract, DegreesOutsideTheFittedRange) {
  const std::vector<float> x = {0, 1, 2, 3, 4}, y = {1, 2, 0, 4, 3};
  // Negative: there is no coefficient to write (Fit checks the guards).
  EXPECT_TRUE(Fit(x, y, -1).empty());
  // Above 20: every coefficient is NaN rather than a fit it cannot make.
  for (float c : Fit(x, y, 21)) EXPECT_TRUE(std::isnan(c));
  // 0: the mean.
  EXPECT_EQ(Fit(x, y, 0), std::vector<float>{2.0f});
}

TEST_F(Contract, AMissingColumnGivesNaNAndNoCrash) {
  float x[3] = {1, 2, 3};
  float coef[2] = {7, 7};
  float* noY[2] = {x, nullptr};
  tessiv_(noY, coef, 3, 1, 1e-6f);
  EXPECT_TRUE(std::isnan(coef[0]) && std::isnan(coef[1]));
  tessiv_(nullptr, coef, 3, 1, 1e-6f);
  EXPECT_TRUE(std::isnan(coef[0]) && std::isnan(coef[1]));
  tessiv_(noY, nullptr, 3, 1, 1e-6f);  // nowhere to write: nothing happens
}

// Fewer distinct x than coefficients: the solution through the mean y at
// each x whose raw coefficients have the least norm.
TEST_F(Contract, RepeatedXGiveTheMinimumNormSolution) {
  // All at x = 0: only a0 matters, and the rest are 0.
  EXPECT_EQ(Fit({0, 0, 0, 0}, {1, 2, 3, 6}, 3), (std::vector<float>{3, 0, 0, 0}));
  // All at x = 1: a0 + a1 + a2 + a3 = mean, spread evenly.
  EXPECT_EQ(Fit({1, 1, 1, 1}, {1, 2, 3, 6}, 3), (std::vector<float>{0.75f, 0.75f, 0.75f, 0.75f}));
  // Two values at degree 1: the line through the two means.
  EXPECT_EQ(Fit({2, 2, 4, 4}, {1, 3, 5, 7}, 1), (std::vector<float>{-2, 2}));
}

// Many points go through the streaming method alone (the exact one would
// be too slow to settle them); exact data must still come out exactly.
TEST_F(Contract, ManyPointsOfAnExactCubicComeOutExactly) {
  std::vector<float> x, y;
  for (int i = 0; i < 300000; ++i) {
    const float v = static_cast<float>(i % 41 - 20);
    x.push_back(v);
    y.push_back(3.0f - 2.0f * v + 0.5f * v * v + 0.25f * v * v * v);
  }
  // Refinement stops early, late or only at its limit: the fit is sound.
  for (float precision : {1e-6f, 0.0f, 2.0f, -1.0f, std::nanf("")}) {
    EXPECT_EQ(Fit(x, y, 3, precision), (std::vector<float>{3.0f, -2.0f, 0.5f, 0.25f}))
        << "precision " << precision;
  }
}

// Arrays that end right where an inaccessible page begins: a read past the
// count or a write past coef[degree] ends the test with a fault.
class FencedArrays {
 public:
  explicit FencedArrays(size_t floats) : page_(static_cast<size_t>(sysconf(_SC_PAGESIZE))) {
    const size_t bytes = (floats * sizeof(float) + page_ - 1) / page_ * page_;
    size_ = bytes + page_;
    base_ = static_cast<char*>(
        mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (base_ == MAP_FAILED || mprotect(base_ + bytes, page_, PROT_NONE) != 0) std::abort();
    data_ = reinterpret_cast<float*>(base_ + bytes) - floats;
  }
  ~FencedArrays() { munmap(base_, size_); }
  float* data() { return data_; }

 private:
  size_t page_;
  size_t size_;
  char* base_;
  float* data_;
};

TEST_F(Contract, ReadsNoPointPastTheCountAndWritesNoCoefficientPastTheDegree) {
  for (int count : {3, 7, 1000, 4099}) {
    for (int degree : {1, 5, 9}) {
      FencedArrays x(static_cast<size_t>(count)), y(static_cast<size_t>(count)),
          coef(static_cast<size_t>(degree) + 1);
      for (int i = 0; i < count; ++i) {
        x.data()[i] = static_cast<float>(i) / 8.0f;
        y.data()[i] = static_cast<float>((i * 37) % 11);
      }
      float* columns[2] = {x.data(), y.data()};
      tessiv_(columns, coef.data(), count, degree, 1e-6f);
      for (int k = 0; k <= degree; ++k) EXPECT_TRUE(std::isfinite(coef.data()[k]));
    }
  }
}

}  // namespace
