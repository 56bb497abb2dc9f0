#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "../support/RecordingHost.h"
#include "OpenCommand.h"
#include "Texts.h"

namespace {

namespace fs = std::filesystem;

using corvan::testing::ProcessEnded;
using corvan::testing::RecordingHost;

// Stands in for the workbook reader: loads two fixed points or fails as told.
class FakeWorkbook : public corvan::WorkbookReader {
 public:
  void ReadExcelData(corvan::WindowState& state, corvan::UiHost&,
                     const std::string& fullPath) override {
    paths.push_back(fullPath);
    if (fail) throw std::runtime_error("automation failed");
    state.NumPoints = 3;
    state.Data = std::make_unique<corvan::PointColumns>(3);
    state.LnData = std::make_unique<corvan::PointColumns>(3);
  }
  bool fail = false;
  std::vector<std::string> paths;
};

class OpenChosenFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = fs::current_path();
    root_ = fs::temp_directory_path() /
            ("corvan-open-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "first");
    fs::create_directories(root_ / "second");
    start_ = root_.string() + "/";
    state_.StartDir = start_;
    state_.OpenDir = start_;
    fs::current_path(root_);
  }
  void TearDown() override {
    fs::current_path(saved_);
    fs::remove_all(root_);
  }

  std::string Write(const std::string& relative, const std::string& content) {
    const fs::path p = root_ / relative;
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }

  // Loads a good file first, so that later cases can show what stays.
  void LoadFirst() {
    const std::string path = Write("first/good.txt", "1 2\n3 4\n5 6\n");
    corvan::OpenChosenFile(state_, host_, nullptr, path);
    ASSERT_EQ(state_.NumPoints, 3);
    host_.shown.clear();
  }

  void ExpectOpenFlags() const {
    EXPECT_TRUE(state_.Cmd.openChecked);
    EXPECT_FALSE(state_.Cmd.jiSuanChecked);
    EXPECT_FALSE(state_.Cmd.drawChecked);
    EXPECT_TRUE(state_.Cmd.jiSuanEnabled);
  }

  fs::path saved_;
  fs::path root_;
  std::string start_;
  corvan::WindowState state_;
  RecordingHost host_;
};

TEST_F(OpenChosenFileTest, GoodTextFileMovesNameFolderAndWorkingFolder) {
  state_.Cmd.jiSuanChecked = true;
  state_.Cmd.drawChecked = true;
  state_.Cmd.multiChecked = true;
  state_.Cmd.drawEnabled = true;
  const std::string path = Write("second/run.1.txt", "1 2\n3 4\n5 6\n7 8\n");

  EXPECT_EQ(corvan::OpenChosenFile(state_, host_, nullptr, path), corvan::CommandOutcome::Done);

  EXPECT_TRUE(host_.shown.empty());
  EXPECT_EQ(state_.NumPoints, 4);
  EXPECT_EQ(state_.Data->Y()[3], 8.0f);
  EXPECT_EQ(state_.DataFileName, "run.1.txt");
  EXPECT_EQ(state_.OpenDir, (root_ / "second").string() + "/");
  EXPECT_EQ(fs::current_path(), root_ / "second");
  ExpectOpenFlags();
  // A load does not touch what the last fit recorded.
  EXPECT_TRUE(state_.Cmd.multiChecked);
  EXPECT_TRUE(state_.Cmd.drawEnabled);
}

TEST_F(OpenChosenFileTest, ExtensionsCompareWithoutCase) {
  for (const char* name : {"UPPER.TXT", "Mixed.Txt"}) {
    const std::string path = Write(std::string("second/") + name, "1 2 3 4 5 6 7 8 9 10");
    corvan::OpenChosenFile(state_, host_, nullptr, path);
    EXPECT_TRUE(host_.shown.empty()) << name;
    EXPECT_EQ(state_.NumPoints, 5) << name;
    EXPECT_EQ(state_.DataFileName, name);
  }
}

// Delimited text goes by its name, in any case, to its own reader; the
// same lines in a text file stay a damaged text file.
TEST_F(OpenChosenFileTest, DelimitedTextGoesByItsName) {
  const std::string csv = "time,level\n1,2\n3,4\n5,6\n7,8\n";
  for (const char* name : {"run.csv", "RUN.CSV", "run.Tsv", "two.dots.csv"}) {
    host_.shown.clear();
    const std::string path = Write(std::string("second/") + name, csv);
    EXPECT_EQ(corvan::OpenChosenFile(state_, host_, nullptr, path), corvan::CommandOutcome::Done)
        << name;
    EXPECT_TRUE(host_.shown.empty()) << name;
    EXPECT_EQ(state_.NumPoints, 4) << name;
    EXPECT_EQ(state_.DataFileName, name);
    ExpectOpenFlags();
  }
}

// A chosen file from which nothing is read names nothing: the loaded data
// set keeps its name, folder and working folder, and the user is told.
TEST_F(OpenChosenFileTest, NothingReadKeepsTheLoadedFileNamed) {
  LoadFirst();
  FakeWorkbook workbook;
  struct Case {
    const char* file;  // created when content is not null
    const char* content;
    corvan::WorkbookReader* reader;
  };
  const Case cases[] = {
      {"second/missing.txt", nullptr, nullptr},
      {"second/data.dat", "1 2\n3 4\n5 6\n", nullptr},
      {"second/noext", "1 2\n3 4\n5 6\n", nullptr},
      {"second/book.xls", "not read", nullptr},  // no workbook reader yet
      {"second/book.xlsx", "not read", nullptr},
      {"second/book.xlsb", "not read", &workbook},  // the binary workbook is not read
      {"second/book.xlsx.bak", "not read", &workbook},
      {"second/txt", "1 2\n3 4\n5 6\n", nullptr},
  };
  for (const auto& c : cases) {
    const std::string path = c.content ? Write(c.file, c.content) : (root_ / c.file).string();
    state_.Cmd = corvan::CommandState{};
    host_.shown.clear();

    // A data set from an earlier open is still there, so only the answer
    // tells the caller that this one read nothing.
    EXPECT_EQ(corvan::OpenChosenFile(state_, host_, c.reader, path),
              corvan::CommandOutcome::Refused)
        << c.file;

    EXPECT_EQ(host_.shown,
              std::vector<std::string>{std::string("notice:") + corvan::texts::kReadFileError})
        << c.file;
    EXPECT_EQ(state_.NumPoints, 3) << c.file;
    EXPECT_EQ(state_.DataFileName, "good.txt") << c.file;
    EXPECT_EQ(state_.OpenDir, (root_ / "first").string() + "/") << c.file;
    EXPECT_EQ(fs::current_path(), root_ / "first") << c.file;
    ExpectOpenFlags();
  }
  EXPECT_TRUE(workbook.paths.empty());
}

TEST_F(OpenChosenFileTest, WorkbookGoesToTheWorkbookReaderWithTheFullPath) {
  for (const char* name : {"Book1.XLS", "book2.xlsx", "Book3.XlSx", "two.dots.XLSX", "macros.xlsm",
                           "Template.XLTX", "macro template.xltm"}) {
    FakeWorkbook workbook;
    state_.Cmd = corvan::CommandState{};
    host_.shown.clear();
    const std::string path = Write(std::string("second/") + name, "");
    EXPECT_EQ(corvan::OpenChosenFile(state_, host_, &workbook, path), corvan::CommandOutcome::Done)
        << name;
    EXPECT_EQ(workbook.paths, std::vector<std::string>{path}) << name;
    EXPECT_TRUE(host_.shown.empty()) << name;
    EXPECT_EQ(state_.DataFileName, name);
    EXPECT_EQ(state_.OpenDir, (root_ / "second").string() + "/") << name;
    ExpectOpenFlags();
  }
}

// Every failure while reading ends in the outer handler: the data format
// box, then the end of the process, and the flags of a finished open are
// never set.
TEST_F(OpenChosenFileTest, FailuresWhileReadingEndTheProcess) {
  FakeWorkbook failing;
  failing.fail = true;
  struct Case {
    const char* file;
    const char* content;
    corvan::WorkbookReader* reader;
    std::vector<std::string> shown;
  };
  const std::string formatBox = std::string("error:") + corvan::texts::kDataFormatError;
  const std::string tooFewBox = std::string("error:") + corvan::texts::kTooFewPoints;
  const Case cases[] = {
      {"second/short.txt", "1 2\n3 4\n", nullptr, {tooFewBox, "end:0"}},
      {"second/empty.txt", "", nullptr, {tooFewBox, "end:0"}},
      {"second/header.txt", "x y\n1 2\n3 4\n5 6\n", nullptr, {formatBox, "end:0"}},
      {"second/odd.txt", "1 2\n3 4\n5 6\n7\n", nullptr, {formatBox, "end:0"}},
      {"second/inf.txt", "1 2\n3 inf\n5 6\n", nullptr, {formatBox, "end:0"}},
      {"second/book.xls", "", &failing, {formatBox, "end:0"}},
      {"second/same.csv.txt", "x,y\n1,2\n3,4\n5,6\n", nullptr, {formatBox, "end:0"}},
      // The box is the window's; the line goes to a host that can say it.
      {"second/word.csv",
       "x,y\n1,2\n3,four\n5,6\n",
       nullptr,
       {formatBox, "place:line 3: the first two fields are not two numbers", "end:0"}},
      {"second/headers.csv", "x,y\n(s),(m)\n", nullptr, {tooFewBox, "end:0"}},
  };
  for (const auto& c : cases) {
    corvan::WindowState state;
    state.OpenDir = start_;
    RecordingHost host;
    const std::string path = Write(c.file, c.content);
    try {
      corvan::OpenChosenFile(state, host, c.reader, path);
      ADD_FAILURE() << c.file << " returned";
    } catch (const ProcessEnded& ended) {
      EXPECT_EQ(ended.code, 0);
    }
    EXPECT_EQ(host.shown, c.shown) << c.file;
    EXPECT_EQ(state.DataFileName, "") << c.file;
    EXPECT_EQ(state.OpenDir, start_) << c.file;
    EXPECT_FALSE(state.Cmd.openChecked) << c.file;
    EXPECT_FALSE(state.Cmd.jiSuanEnabled) << c.file;
  }
}

}  // namespace
