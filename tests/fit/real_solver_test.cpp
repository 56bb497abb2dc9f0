// The fit commands with the solver library the program ships, found as the
// program finds it: in the folder of the running program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../support/RecordingHost.h"
#include "Assessment.h"
#include "FitCommand.h"
#include "LibrarySolverLoader.h"
#include "ResultFile.h"
#include "../support/working_folder.h"

namespace corvan {
namespace {

class RealSolverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state_.JindDu = 0.000001f;
    state_.DataFileName = "line.txt";
  }
  // Any box would mean the fit went another way than this test expects.
  void TearDown() override { EXPECT_THAT(host_.shown, ::testing::IsEmpty()); }

  void Load(const std::vector<float>& x, const std::vector<float>& y, int32_t mmax) {
    const int32_t n = static_cast<int32_t>(x.size());
    state_.NumPoints = n;
    state_.Data = std::make_unique<PointColumns>(n);
    state_.LnData = std::make_unique<PointColumns>(n);
    std::copy(x.begin(), x.end(), state_.Data->X());
    std::copy(y.begin(), y.end(), state_.Data->Y());
    state_.MMax = mmax;
    state_.Coef = std::make_unique<float[]>(mmax + 1);
  }

  std::string ResultBytes() const {
    std::ifstream in(folder_.Path() / "line-Result.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  WindowState state_;
  testing::RecordingHost host_;
  LibrarySolverLoader loader_;  // the program's own folder
  fittest::ScopedWorkingFolder folder_;
};

TEST_F(RealSolverTest, ExactLineComesBackExactly) {
  Load({1, 2, 3, 4, 5}, {3, 5, 7, 9, 11}, 1);
  RunPolynomialFit(state_, host_, loader_);
  EXPECT_EQ(state_.Coef[0], 1.0f);
  EXPECT_EQ(state_.Coef[1], 2.0f);
  const std::string bytes = ResultBytes();
  EXPECT_EQ(bytes.substr(bytes.size() - 24), "1.000000000\t2.000000000\t");
  EXPECT_TRUE(state_.Cmd.multiChecked);
}

TEST_F(RealSolverTest, ExactQuadraticComesBackExactly) {
  // y = 1 - 2x + x^2 / 2
  Load({0, 1, 2, 3, 4}, {1, -0.5f, -1, -0.5f, 1}, 2);
  RunPolynomialFit(state_, host_, loader_);
  EXPECT_EQ(state_.Coef[0], 1.0f);
  EXPECT_EQ(state_.Coef[1], -2.0f);
  EXPECT_EQ(state_.Coef[2], 0.5f);
  const FitAssessment a = AssessFit(state_.Data->X(), state_.Data->Y(), state_.NumPoints,
                                    FitKind::Polynomial, state_.Coef.get(), state_.MMax);
  EXPECT_EQ(a.StdDev, 0.0f);
  EXPECT_FALSE(a.Poor);
}

TEST_F(RealSolverTest, PowerLawFindsAmplitudeAndExponent) {
  // y = 3 x^2; the logarithms are held as singles, so A and B come back
  // to about single precision.
  Load({1, 2, 4, 8}, {3, 12, 48, 192}, 4);
  RunPowerLawFit(state_, host_, loader_);
  EXPECT_NEAR(std::exp(static_cast<double>(state_.Coef[0])), 3.0, 3e-6);
  EXPECT_NEAR(state_.Coef[1], 2.0, 1e-6);
  EXPECT_TRUE(state_.Cmd.yAxB1Checked);
  const FitAssessment a = AssessFit(state_.Data->X(), state_.Data->Y(), state_.NumPoints,
                                    FitKind::PowerLaw, state_.Coef.get(), state_.MMax);
  EXPECT_LT(a.StdDev, 1e-3f);
  EXPECT_EQ(ResultBytes(), PowerLawResultBytes(0.000001f, state_.Coef[0], state_.Coef[1]));
}

}  // namespace
}  // namespace corvan
