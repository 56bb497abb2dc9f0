// FitDataFile: every way a file can fail comes back as a kind and the text
// the user was shown, and the host is never asked to end the process.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/RecordingHost.h"
#include "FileFit.h"
#include "Settings.h"
#include "Texts.h"

namespace {

namespace fs = std::filesystem;

using corvan::FileFailure;
using corvan::testing::RecordingHost;

// The line y = 1 + 2x, whatever the points.
void LineRoutine(float**, float* coef, int32_t, int32_t degree, float) {
  // Writes degree + 1 entries, the constant first: degree 1 gives {1, 2}. Higher terms are zeroed,
  // so the curve stays the same line at any degree.
  for (int32_t i = 0; i <= degree; ++i) coef[i] = i == 0 ? 1.0f : i == 1 ? 2.0f : 0.0f;
}

// Stands in for the solver library, so a fit needs no real one and a failed load can be had by
// clearing one flag.
class FakeSolver : public corvan::SolverLoader {
 public:
  bool Load(const std::string&) override { return loads; }
  // Every name resolves to the same routine. The pointer loses its type here, so LineRoutine's
  // signature must match the one the caller casts back to.
  void* Resolve(const std::string&) override { return reinterpret_cast<void*>(&LineRoutine); }
  bool Unload() override { return true; }
  bool loads = true;
};

// A scratch folder; the working folder, which an open moves, is put back.
class FitDataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before anything can move the working folder, since TearDown has to return to it.
    saved_ = fs::current_path();
    const auto* test = ::testing::UnitTest::GetInstance();
    root_ = fs::temp_directory_path() / ("corvan-file-fit-" + std::to_string(test->random_seed()) +
                                         "-" + test->current_test_info()->name());
    // An interrupted run may have left its folder behind, and an old result file in it would
    // mislead the checks.
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override {
    // Leaving comes before removal, or the process could stand in a deleted folder and later tests
    // would have no valid working folder.
    fs::current_path(saved_);
    fs::remove_all(root_);
  }

  fs::path saved_;
  fs::path root_;
};

TEST_F(FitDataFileTest, EveryFailureIsAKindAndItsText) {
  const struct {
    const char* name;
    const char* content;  // nullptr: no such file
    bool power;
    bool solverLoads;
    bool resultBlocked;  // a folder stands where the result file goes
    FileFailure failure;
    std::string message;
  } cases[] = {
      {"fits", "1 3 2 5 3 7", false, true, false, FileFailure::None, ""},
      {"too few", "1 3 2 5", false, true, false, FileFailure::TooFew, corvan::texts::kTooFewPoints},
      {"damaged", "1 3 2 x 3 7", false, true, false, FileFailure::Data,
       corvan::texts::kDataFormatError},
      {"not positive", "1 3 -2 5 3 7", true, true, false, FileFailure::Data,
       std::string(corvan::texts::kPowerLawNotPositiveHead) + "2" +
           corvan::texts::kPowerLawNotPositiveTail},
      {"missing", nullptr, false, true, false, FileFailure::File, corvan::texts::kReadFileError},
      {"result file", "1 3 2 5 3 7", false, true, true, FileFailure::File,
       corvan::texts::kCannotWriteResult},
      {"solver", "1 3 2 5 3 7", false, false, false, FileFailure::Solver,
       corvan::texts::kCantLoadLibrary},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder for each case keeps one case's result file, or the folder blocking it, out of the
    // next.
    const fs::path folder = root_ / c.name;
    fs::create_directories(folder);
    const fs::path data = folder / "d.txt";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // fit reads it.
    if (c.content) std::ofstream(data) << c.content;
    // A folder of that name cannot be opened as a file whatever the user's rights, so the write
    // fails even for an administrator.
    if (c.resultBlocked) fs::create_directories(folder / "d-Result.txt");
    corvan::WindowState state;
    // The highest power is set before the fit. With power 1, two pairs are too few and three are
    // enough.
    ASSERT_TRUE(corvan::TakeHighestPower(state, "1"));
    RecordingHost host;
    FakeSolver solver;
    solver.loads = c.solverLoads;
    corvan::FileFitRequest request;
    request.kind = c.power ? corvan::FitKind::PowerLaw : corvan::FitKind::Polynomial;
    const corvan::FileFit fit =
        corvan::FitDataFile(state, host, nullptr, solver, data.string(), request);
    EXPECT_EQ(fit.Failure, c.failure);
    // Only the fixed beginning is compared, so whatever follows it in the message is left open.
    EXPECT_EQ(fit.Message.substr(0, c.message.size()), c.message);
    EXPECT_EQ(fit.Drawn.has_value(), c.failure == FileFailure::None);
    // The host showed the message and was not asked to end anything.
    EXPECT_EQ(std::count_if(host.shown.begin(), host.shown.end(),
                            [](const std::string& s) { return s.rfind("end:", 0) == 0; }),
              0);
    if (c.failure != FileFailure::None) {
      // back() on an empty list is undefined, so the test stops here if nothing was shown.
      ASSERT_FALSE(host.shown.empty());
      EXPECT_NE(host.shown.back().find(fit.Message), std::string::npos);
    } else {
      EXPECT_EQ(fit.Drawn->Fit.Poor, false);
      EXPECT_TRUE(fs::is_regular_file(folder / "d-Result.txt"));
    }
  }
}

// Loading alone: the data set, and neither fit nor result file.
TEST_F(FitDataFileTest, WithoutAFitOnlyLoads) {
  std::ofstream(root_ / "d.txt") << "1 3 2 5 3 7";
  corvan::WindowState state;
  ASSERT_TRUE(corvan::TakeHighestPower(state, "1"));
  RecordingHost host;
  FakeSolver solver;
  corvan::FileFitRequest request;
  // With this off, the call ends after loading: the same three pairs that give a result file above
  // leave none here, and no drawing.
  request.fit = false;
  const corvan::FileFit fit =
      corvan::FitDataFile(state, host, nullptr, solver, (root_ / "d.txt").string(), request);
  EXPECT_EQ(fit.Failure, FileFailure::None);
  EXPECT_FALSE(fit.Drawn.has_value());
  EXPECT_EQ(state.NumPoints, 3);
  EXPECT_FALSE(fs::exists(root_ / "d-Result.txt"));
  // A load that succeeds is silent, so even a notice would fail the test.
  EXPECT_TRUE(host.shown.empty());
}

}  // namespace
