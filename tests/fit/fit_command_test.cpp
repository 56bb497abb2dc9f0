#include "FitCommand.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QString>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "../support/RecordingHost.h"
#include "Errors.h"
#include "LibrarySolverLoader.h"
#include "ResultFile.h"
#include "Texts.h"
#include "../support/library_paths.h"
#include "../support/working_folder.h"

namespace corvan {
namespace {

namespace fs = std::filesystem;
using fittest::IsLoaded;
using fittest::LibraryIn;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using testing::RecordingHost;

// Marks a cell as not written. The logarithm of a positive float never goes below about -103, so
// no computed value in these tests can be mistaken for it.
constexpr float kSentinel = -777.0f;

// The real loader, except that unloading reports failure after it has
// really unloaded: a library that cannot be unloaded cannot be made on
// demand.
class UnloadFailingLoader : public SolverLoader {
 public:
  explicit UnloadFailingLoader(const std::string& folder) : real_(QString::fromStdString(folder)) {}
  bool Load(const std::string& name) override { return real_.Load(name); }
  void* Resolve(const std::string& symbol) override { return real_.Resolve(symbol); }
  // Since the library has really gone, the test can still demand that nothing stays loaded, and
  // the next case starts without it.
  bool Unload() override {
    real_.Unload();
    return false;
  }

 private:
  LibrarySolverLoader real_;
};

// Returns a copy, so a snapshot taken before a fit keeps its values when the fit writes into the
// same array.
std::vector<float> Column(const float* values, int32_t n) {
  return std::vector<float>(values, values + n);
}

// A window state as after an open and an earlier fit, in a working folder of
// its own, so that the fit writes its result file there.
class FitCommandTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }

  // An empty working folder and a fresh state, for each case of a table.
  void Reset() {
    // The folder lasts as long as the fixture, so a file left by one case would spoil the next
    // one's check of the folder or of the earlier result.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_.Path())) {
      fs::remove_all(entry.path());
    }
    state_ = WindowState{};
    // The host is not part of the state and gathers notices across cases; the tests compare the
    // whole list, so it must start empty.
    host_.notices.clear();
    LoadPoints({1, 2, 4}, {3, 5, 9});
    // Four coefficients: a fit of degree 1 writes two of them, and the other two show whether it
    // kept within its degree.
    SetHighestPower(3);
    state_.JindDu = 0.000001f;
    state_.DataFileName = "sample.txt";
    state_.Cmd.openChecked = true;
    state_.Cmd.jiSuanEnabled = true;
    state_.Cmd.jiSuanChecked = true;  // an earlier fit, drawn
    state_.Cmd.multiChecked = true;
    state_.Cmd.drawEnabled = true;
    state_.Cmd.drawChecked = true;
  }

  // The count comes from x alone, so y must have at least as many values. The logarithm columns
  // start as sentinels, which shows later whether a command filled them.
  void LoadPoints(const std::vector<float>& x, const std::vector<float>& y) {
    const int32_t n = static_cast<int32_t>(x.size());
    state_.NumPoints = n;
    state_.Data = std::make_unique<PointColumns>(n);
    state_.LnData = std::make_unique<PointColumns>(n);
    for (int32_t i = 0; i < n; ++i) {
      state_.Data->X()[i] = x[i];
      state_.Data->Y()[i] = y[i];
      state_.LnData->X()[i] = kSentinel;
      state_.LnData->Y()[i] = kSentinel;
    }
  }

  // Gives each coefficient its own mark, for a highest power of 3 the values -777, -778, -779 and
  // -780, so a value moved to another place shows as well as an overwritten one.
  void SetHighestPower(int32_t mmax) {
    state_.MMax = mmax;
    state_.Coef = std::make_unique<float[]>(mmax + 1);
    for (int32_t k = 0; k <= mmax; ++k) state_.Coef[k] = kSentinel - k;
  }

  // Needs the coefficient array to be there: with MMax 0 and no array it would still read one
  // value through a null pointer.
  std::vector<float> Coef() const { return Column(state_.Coef.get(), state_.MMax + 1); }
  std::vector<float> LnX() const { return Column(state_.LnData->X(), state_.NumPoints); }
  std::vector<float> LnY() const { return Column(state_.LnData->Y(), state_.NumPoints); }

  // A file that is missing reads as an empty string, so a comparison with expected bytes fails
  // instead of throwing. Binary mode keeps line ends as they were written.
  static std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The stream is a temporary and closes at the end of the statement, so the text is in the file
  // before a command runs.
  void WriteEarlierResult() { std::ofstream(kResultName, std::ios::binary) << kEarlierResult; }

  const std::string kResultName = "sample-Result.txt";
  const std::string kEarlierResult = "an earlier result";
  WindowState state_;
  RecordingHost host_;
  fittest::ScopedWorkingFolder folder_;
};

TEST_F(FitCommandTest, PolynomialFitHandsTheDataSetToTheSolver) {
  LibrarySolverLoader loader(QString::fromStdString(fittest::kStubDir));
  // With a file already there, the comparison of bytes below also proves that the fit replaces old
  // content rather than adding to it.
  WriteEarlierResult();
  EXPECT_EQ(RunPolynomialFit(state_, host_, loader), CommandOutcome::Done);

  // x[0] + 10 y[2]; MMax + JindDu; then 100 k + count for k = 2 and 3.
  EXPECT_THAT(Coef(), ElementsAre(1.0f + 90.0f, 3.0f + 0.000001f, 203, 303));
  // The polynomial works on the data as read and must leave the logarithm columns alone.
  EXPECT_THAT(LnX(), ElementsAre(kSentinel, kSentinel, kSentinel));
  EXPECT_FALSE(IsLoaded(LibraryIn(fittest::kStubDir)));
  EXPECT_EQ(ReadFile(kResultName), PolynomialResultBytes(0.000001f, state_.Coef.get(), 3));
  EXPECT_THAT(host_.notices, IsEmpty());

  // Compared with the flags from Reset, just drawChecked has gone: the curve drawn belongs to the
  // earlier fit, while drawing stays enabled for the new one.
  EXPECT_EQ(state_.Cmd, (CommandState{.openChecked = true,
                                      .jiSuanChecked = true,
                                      .multiChecked = true,
                                      .jiSuanEnabled = true,
                                      .drawEnabled = true}));
}

TEST_F(FitCommandTest, PowerLawFitHandsTheLogarithmsAtDegreeOne) {
  LibrarySolverLoader loader(QString::fromStdString(fittest::kStubDir));
  EXPECT_EQ(RunPowerLawFit(state_, host_, loader), CommandOutcome::Done);

  // The logarithm is taken in double and rounded once to float when stored. The comparison is
  // exact, so one computed in single precision could miss by the last bit. Here ln 1 = 0 and ln 9
  // is about 2.197, which makes Coef[0] about 21.97.
  std::vector<float> lnX, lnY;
  for (float v : {1.0f, 2.0f, 4.0f}) lnX.push_back(std::log(double{v}));
  for (float v : {3.0f, 5.0f, 9.0f}) lnY.push_back(std::log(double{v}));
  EXPECT_THAT(LnX(), ElementsAreArray(lnX));
  EXPECT_THAT(LnY(), ElementsAreArray(lnY));
  // Degree 1 whatever MMax is; Coef[2] and Coef[3] keep what they held.
  EXPECT_THAT(Coef(),
              ElementsAre(lnX[0] + 10.0f * lnY[2], 1.0f + 0.000001f, kSentinel - 2, kSentinel - 3));
  EXPECT_FALSE(IsLoaded(LibraryIn(fittest::kStubDir)));
  EXPECT_EQ(ReadFile(kResultName), PowerLawResultBytes(0.000001f, state_.Coef[0], state_.Coef[1]));

  // The mark moves from multiChecked, set by Reset, to yAxB1Checked; the two fits are not marked
  // together.
  EXPECT_EQ(state_.Cmd, (CommandState{.openChecked = true,
                                      .jiSuanChecked = true,
                                      .yAxB1Checked = true,
                                      .jiSuanEnabled = true,
                                      .drawEnabled = true}));
}

TEST_F(FitCommandTest, EachFitReplacesTheResultFileOfTheOneBefore) {
  LibrarySolverLoader loader(QString::fromStdString(fittest::kStubDir));
  RunPolynomialFit(state_, host_, loader);
  RunPowerLawFit(state_, host_, loader);
  EXPECT_EQ(ReadFile(kResultName), PowerLawResultBytes(0.000001f, state_.Coef[0], state_.Coef[1]));
  // Counts the folder's entries: both fits share one name, and no second or temporary file may
  // remain.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_.Path()), {}), 1);
}

// One way for the solver call to fail. routineRan is true where the failure comes after the
// routine was called, so its writes are expected to be found.
struct SolverFailure {
  const char* what;
  std::string folder;
  bool unloadFails;
  const char* message;
  bool routineRan;
};

// Every failure of the solver call: the error leaves the command, no flag
// changes and the earlier result file stays; the routine's own writes are
// all that a failed unloading leaves behind.
TEST_F(FitCommandTest, SolverFailuresChangeNoFlagAndWriteNoFile) {
  const SolverFailure failures[] = {
      {"no library", fittest::kEmptyDir, false, texts::kCantLoadLibrary, false},
      {"no routine", fittest::kNoSymbolDir, false, texts::kCantGetProc, false},
      {"no unloading", fittest::kStubDir, true, texts::kCantFree, true},
  };
  for (const SolverFailure& f : failures) {
    for (bool polynomial : {true, false}) {
      SCOPED_TRACE(std::string(f.what) + (polynomial ? " polynomial" : " power"));
      Reset();
      WriteEarlierResult();
      const CommandState flags = state_.Cmd;
      const std::vector<float> coef = Coef();

      std::unique_ptr<SolverLoader> loader;
      if (f.unloadFails) {
        loader = std::make_unique<UnloadFailingLoader>(f.folder);
      } else {
        loader = std::make_unique<LibrarySolverLoader>(QString::fromStdString(f.folder));
      }
      try {
        if (polynomial) {
          RunPolynomialFit(state_, host_, *loader);
        } else {
          RunPowerLawFit(state_, host_, *loader);
        }
        // Reached if the command returned normally, which would hide the failure from its caller.
        ADD_FAILURE() << "no error";
      } catch (const Error& e) {
        EXPECT_STREQ(e.what(), f.message);
      }

      EXPECT_EQ(state_.Cmd, flags);
      EXPECT_EQ(ReadFile(kResultName), kEarlierResult);
      EXPECT_EQ(Coef() != coef, f.routineRan);
      // The power law may fill the logarithm columns only once the routine has been found: with no
      // library or no routine they must still hold sentinels.
      EXPECT_EQ(LnX()[0] != kSentinel, f.routineRan && !polynomial);
      EXPECT_FALSE(IsLoaded(LibraryIn(f.folder)));
      EXPECT_THAT(host_.notices, IsEmpty());
    }
  }
}

TEST_F(FitCommandTest, WithoutADataSetOnlyANotice) {
  state_.Data.reset();
  state_.LnData.reset();
  state_.NumPoints = 0;
  const CommandState flags = state_.Cmd;
  const std::vector<float> coef = Coef();
  // The folder has no library: any attempt to load would raise.
  LibrarySolverLoader loader(QString::fromStdString(fittest::kEmptyDir));

  EXPECT_EQ(RunPolynomialFit(state_, host_, loader), CommandOutcome::Refused);
  EXPECT_EQ(RunPowerLawFit(state_, host_, loader), CommandOutcome::Refused);

  EXPECT_THAT(host_.notices, ElementsAre(texts::kNoDataLoaded, texts::kNoDataLoaded));
  EXPECT_EQ(state_.Cmd, flags);
  EXPECT_EQ(Coef(), coef);
  // Even an empty result file would count as a failure here.
  EXPECT_TRUE(fs::is_empty(folder_.Path()));
}

// A start-up that accepted no highest power leaves no coefficient array;
// neither fit may reach the solver or write a file then.
TEST_F(FitCommandTest, WithoutACoefficientArrayOnlyANotice) {
  state_.Coef.reset();
  state_.MMax = 0;
  WriteEarlierResult();
  const CommandState flags = state_.Cmd;
  // The folder has no library: any attempt to load would raise.
  LibrarySolverLoader loader(QString::fromStdString(fittest::kEmptyDir));

  EXPECT_EQ(RunPolynomialFit(state_, host_, loader), CommandOutcome::Refused);
  EXPECT_EQ(RunPowerLawFit(state_, host_, loader), CommandOutcome::Refused);

  EXPECT_THAT(host_.notices, ElementsAre(texts::kNoHighestPower, texts::kNoHighestPower));
  EXPECT_EQ(state_.Cmd, flags);
  // Tests the pointer itself, since the Coef() helper cannot be used without an array.
  EXPECT_FALSE(state_.Coef);
  EXPECT_THAT(LnX(), ::testing::Each(kSentinel));
  EXPECT_EQ(ReadFile(kResultName), kEarlierResult);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_.Path()), {}), 1);
}

// firstBadPoint counts from 1, as the notice does, and a point is bad if either of its coordinates
// is.
struct NonPositiveCase {
  std::vector<float> x, y;
  int firstBadPoint;
};

TEST_F(FitCommandTest, PowerLawRefusesPointsWithoutLogarithms) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // In the fourth case y is 0 at point 3 and -1 at point 4, so 3 is reported. NaN must be caught
  // although it compares false with everything, and -0 counts as zero.
  const NonPositiveCase cases[] = {
      {{1, 0, 3}, {1, 2, 3}, 2},        {{1, 2, 3}, {1, 2, -3}, 3},  {{-1, 2, 3}, {1, -2, 3}, 1},
      {{1, 2, 3, 4}, {1, 2, 0, -1}, 3}, {{1, nan, 3}, {1, 2, 3}, 2}, {{1, 2, 3}, {nan, 2, 3}, 1},
      {{1, 2, -0.0f}, {1, 2, 3}, 3},
  };
  for (const NonPositiveCase& c : cases) {
    SCOPED_TRACE(c.firstBadPoint);
    Reset();
    LoadPoints(c.x, c.y);
    const CommandState flags = state_.Cmd;
    const std::vector<float> coef = Coef();
    // The folder has no library: a load before the check would raise.
    LibrarySolverLoader loader(QString::fromStdString(fittest::kEmptyDir));

    EXPECT_EQ(RunPowerLawFit(state_, host_, loader), CommandOutcome::Refused);

    EXPECT_THAT(host_.notices,
                ElementsAre(std::string(texts::kPowerLawNotPositiveHead) +
                            std::to_string(c.firstBadPoint) + texts::kPowerLawNotPositiveTail));
    EXPECT_EQ(Coef(), coef);
    // Points before the bad one have logarithms too, yet none may be stored: the whole set is
    // checked before the first write.
    EXPECT_THAT(LnX(), ::testing::Each(kSentinel));
    EXPECT_THAT(LnY(), ::testing::Each(kSentinel));
    EXPECT_EQ(state_.Cmd, flags);
    EXPECT_TRUE(fs::is_empty(folder_.Path()));
  }
}

TEST_F(FitCommandTest, UnwritableResultFileReachesTheCaller) {
  fs::create_directory(kResultName);  // a folder holds the file's name
  const CommandState flags = state_.Cmd;
  LibrarySolverLoader loader(QString::fromStdString(fittest::kStubDir));
  // No Reset between the two passes, because it would delete the folder that blocks the file's
  // name.
  for (bool polynomial : {true, false}) {
    try {
      if (polynomial) {
        RunPolynomialFit(state_, host_, loader);
      } else {
        RunPowerLawFit(state_, host_, loader);
      }
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      // The message carries the full path and the system's reason; opening a folder for writing
      // fails with EISDIR.
      EXPECT_EQ(e.what(), texts::kCannotWriteResult + (folder_.Path() / kResultName).string() +
                              "（" + std::strerror(EISDIR) + "）");
    }
    // The solver has run and been unloaded by now, but the flags change only after the file is
    // written.
    EXPECT_EQ(state_.Cmd, flags);
    EXPECT_FALSE(IsLoaded(LibraryIn(fittest::kStubDir)));
  }
}

TEST_F(FitCommandTest, ResultFileNameFollowsTheDataFile) {
  LibrarySolverLoader loader(QString::fromStdString(fittest::kStubDir));
  state_.DataFileName = "数据.2.txt";
  RunPolynomialFit(state_, host_, loader);
  state_.DataFileName = "noextension";
  RunPolynomialFit(state_, host_, loader);
  // The name is cut at the first dot, not the last, so "数据.2.txt" gives "数据". A name without a dot
  // leaves nothing before "-Result.txt".
  EXPECT_TRUE(fs::exists(folder_.Path() / "数据-Result.txt"));
  EXPECT_TRUE(fs::exists(folder_.Path() / "-Result.txt"));
}

}  // namespace
}  // namespace corvan
