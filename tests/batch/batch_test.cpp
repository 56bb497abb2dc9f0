// The batch tool end to end: the real program, the real solver library, real
// files in a scratch folder.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct ProgramRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class BatchTool : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("corvan-batch-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Copies a fixture into the scratch data folder and returns its path.
  fs::path Fixture(const std::string& name, const std::string& folder = "batch") {
    const fs::path to = dir_ / "data" / name;
    fs::copy_file(fs::path(CORVAN_FIXTURES) / folder / name, to);
    return to;
  }

  // Runs corvan-fit with args from the scratch folder (not the data folder),
  // so that the result file must land beside the data file by itself.
  ProgramRun Fit(const std::vector<std::string>& args) { return FitFrom(dir_, args); }

  // Runs corvan-fit with args from folder.  With removed, the folder is
  // deleted once the program's process stands in it, as when a shell's
  // folder is deleted under it.
  ProgramRun FitFrom(const fs::path& folder, const std::vector<std::string>& args,
                     bool removed = false) {
    const fs::path out = dir_ / "stdout";
    const fs::path err = dir_ / "stderr";
    std::vector<std::string> all{program_};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    ProgramRun run;
    const pid_t pid = fork();
    if (pid == 0) {
      const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(126);
      if (chdir(folder.c_str()) != 0 || (removed && rmdir(folder.c_str()) != 0)) _exit(126);
      execve(program_.c_str(), argv.data(), environ);
      _exit(127);
    }
    if (pid > 0) {
      int status = 0;
      waitpid(pid, &status, 0);
      run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    run.out = Slurp(out);
    run.err = Slurp(err);
    return run;
  }

  fs::path dir_;
  std::string program_ = CORVAN_FIT_PROGRAM;
};

// GBK bytes of the result file's Chinese texts.
const std::string kForm = "\xD0\xCE\xCA\xBD\xCE\xAA";
const std::string kResults = "\xBD\xE1\xB9\xFB\xC8\xE7\xCF\xC2\xA3\xBA";
const std::string kPrecision = "\xBC\xC6\xCB\xE3\xBE\xAB\xB6\xC8\xA3\xBA";

TEST_F(BatchTool, PolynomialFitWritesTheWindowsResultFileBesideTheData) {
  const fs::path data = Fixture("line.txt");
  const ProgramRun run = Fit({"--degree", "1", data.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Slurp(dir_ / "data" / "line-Result.txt"),
            kForm + "Y=a0+a1*X+a2*X^2+...+am*X^m\r\n" + kResults + "\r\n\r\n" + kPrecision +
                "\r\n0.000001000\t\r\na0\t\ta1\t\t\r\n1.000000000\t2.000000000\t");
  EXPECT_EQ(run.out, "剩余标准偏差：0.000000<0.5   拟合效果好\n");
  EXPECT_FALSE(fs::exists(dir_ / "line-Result.txt"));
}

// A tool without its chart module beside it (nor on the system's library
// path) still fits and writes the result file; the chart it cannot draw
// fails the run with the reason, and no chart file is left.
TEST_F(BatchTool, ChartWithoutItsModuleFailsAlone) {
  const fs::path alone = dir_ / "alone";
  fs::create_directories(alone);
  fs::copy_file(CORVAN_FIT_PROGRAM, alone / "corvan-fit");
  fs::copy_file(QUELMAR_LIBRARY, alone / fs::path(QUELMAR_LIBRARY).filename());
  program_ = (alone / "corvan-fit").string();
  const fs::path data = Fixture("line.txt");
  const ProgramRun run = Fit({"--chart", (dir_ / "c.png").string(), data.string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("c.png: the chart module cannot be loaded: "), std::string::npos)
      << run.err;
  EXPECT_FALSE(fs::exists(dir_ / "c.png"));
  EXPECT_TRUE(fs::exists(dir_ / "data" / "line-Result.txt"));
}

TEST_F(BatchTool, PowerLawFitWritesAAndB) {
  const fs::path data = Fixture("square.txt");
  const ProgramRun run = Fit({"--power", "--precision", "0.00001", data.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Slurp(dir_ / "data" / "square-Result.txt"),
            kResults + "\r\n\r\n" + kPrecision + "\r\n0.000010000\t\r\nA               B\r\n" +
                "1.000000000\t2.000000000\t");
}

TEST_F(BatchTool, PointsPrintsTheDataSetAsRead) {
  const fs::path data = Fixture("line.txt");
  const ProgramRun run = Fit({"--points", data.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "1 3\n2 5\n3 7\n4 9\n5 11\n");
  EXPECT_FALSE(fs::exists(dir_ / "data" / "line-Result.txt"));
}

TEST_F(BatchTool, PointsShowWhatAWorkbookHolds) {
  const fs::path book = Fixture("below-empty-rows.xls", "xls");
  const ProgramRun run = Fit({"--points", book.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "0 0\n0 0\n3 30\n4 40\n5 50\n6 60\n7 70\n8 80\n");
  const ProgramRun damaged = Fit({"--points", Fixture("header-text.xls", "xls").string()});
  EXPECT_EQ(damaged.exitCode, 2);
  EXPECT_NE(damaged.err.find("数据格式有误请核对"), std::string::npos);
}

// .xlsx workbooks (and their macro-enabled and template kinds) are read as
// the window reads them, whatever the case of their extension, and the
// result file is named after the workbook.
TEST_F(BatchTool, XlsxWorkbooksAreReadLikeXlsWorkbooks) {
  const fs::path book = Fixture("below-empty-rows-calc.xlsx", "xlsx");
  const ProgramRun run = Fit({"--points", book.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "0 0\n0 0\n3 30\n4 40\n5 50\n6 60\n7 70\n8 80\n");

  // Macro-enabled and template workbooks are the same package.
  for (const char* name : {"PLAIN.XLSX", "macros.xlsm", "Template.XLTX", "macro template.xltm"}) {
    const fs::path copy = dir_ / "data" / name;
    fs::copy_file(fs::path(CORVAN_FIXTURES) / "xlsx" / "plain-gnumeric.xlsx", copy);
    const ProgramRun fit = Fit({"--degree", "1", copy.string()});
    ASSERT_EQ(fit.exitCode, 0) << name << ": " << fit.err;
    EXPECT_TRUE(fs::exists(dir_ / "data" / (copy.stem().string() + "-Result.txt"))) << name;
  }

  const ProgramRun damaged = Fit({"--points", Fixture("truncated.xlsx", "xlsx").string()});
  EXPECT_EQ(damaged.exitCode, 2);
  EXPECT_NE(damaged.err.find("数据格式有误请核对"), std::string::npos);
  EXPECT_EQ(damaged.out, "");

  // A zip whose entries' local headers are damaged: the zip library's own
  // complaints stay out of the error stream, which holds the message alone.
  std::string bytes = Slurp(fs::path(CORVAN_FIXTURES) / "xlsx" / "plain.xlsx");
  for (size_t at = bytes.find("PK\x03\x04", 1); at != std::string::npos;
       at = bytes.find("PK\x03\x04", at + 1)) {
    bytes[at + 2] = '\x99';
  }
  const fs::path bad = dir_ / "data" / "headers.xlsx";
  std::ofstream(bad, std::ios::binary) << bytes;
  const ProgramRun headers = Fit({"--points", bad.string()});
  EXPECT_EQ(headers.exitCode, 2);
  EXPECT_EQ(headers.err, damaged.err);
}

TEST_F(BatchTool, ChartIsSavedInTheFormatItsExtensionNames) {
  const fs::path data = Fixture("line.txt");
  const struct {
    const char* name;
    std::string start;
  } charts[] = {
      {"chart.wmf", "\xD7\xCD\xC6\x9A"},
      {"chart.PNG", "\x89PNG"},
      {"chart.svg", "<?xml"},
      {"chart.pdf", "%PDF"},
  };
  for (const auto& chart : charts) {
    SCOPED_TRACE(chart.name);
    const fs::path file = dir_ / chart.name;
    const ProgramRun run = Fit({"--chart", file.string(), data.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "剩余标准偏差：0.000000<0.5   拟合效果好\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Slurp(file).substr(0, chart.start.size()), chart.start);
  }
}

TEST_F(BatchTool, ResidualsViewDrawsOnlyTheResiduals) {
  const fs::path data = Fixture("line.txt");
  const fs::path measured = dir_ / "measured.svg";
  const fs::path residuals = dir_ / "residuals.svg";
  ASSERT_EQ(Fit({"--chart", measured.string(), data.string()}).exitCode, 0);
  ASSERT_EQ(Fit({"--chart", residuals.string(), "--residuals", data.string()}).exitCode, 0);
  // The residual axis title is drawn in one view only.
  const std::string residualTitle = "残差值";
  EXPECT_EQ(Slurp(measured).find(residualTitle), std::string::npos);
  EXPECT_NE(Slurp(residuals).find(residualTitle), std::string::npos);
}

struct FailureCase {
  const char* name;
  std::vector<std::string> options;
  const char* fixture;  // nullptr: a file that does not exist
  int exitCode;
  const char* message;
};

TEST_F(BatchTool, FailuresGoToStderrWithTheirExitCode) {
  const FailureCase cases[] = {
      {"too few", {}, "two_points.txt", 2, "数据点个数小于3，不能拟合"},
      {"damaged", {}, "header.txt", 2, "数据格式有误请核对"},
      {"not positive",
       {"--power"},
       "negative_x.txt",
       2,
       "Y=Ax^B拟合要求X和Y都大于0：第2个点不符合"},
      {"missing", {}, nullptr, 1, "读取文件错误"},
      {"degree 10", {"--degree", "10"}, "line.txt", 1, "应输入0到10之间的正整数"},
      {"degree text", {"--degree", "x"}, "line.txt", 1, "'x' is not a valid integer value"},
      {"precision text", {"--precision", "0.0.1"}, "line.txt", 1, "依设备计算能力输入适当的小数"},
      {"unknown option", {"--bogus"}, "line.txt", 1, "unknown option --bogus"},
      {"chart type", {"--chart", "c.gif"}, "line.txt", 1, "c.gif: the chart is written as"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_ / "data");
    fs::create_directories(dir_ / "data");
    const fs::path data = c.fixture ? Fixture(c.fixture) : dir_ / "data" / "absent.txt";
    std::vector<std::string> args = c.options;
    args.push_back(data.string());
    const ProgramRun run = Fit(args);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    for (const auto& entry : fs::directory_iterator(dir_ / "data")) {
      EXPECT_EQ(entry.path().string().find("-Result.txt"), std::string::npos);
    }
  }
}

// Help and version are answers, not errors: stdout and exit code 0,
// whatever else the command line holds after them.
TEST_F(BatchTool, HelpAndVersionAnswerOnStdout) {
  const struct {
    std::vector<std::string> args;
    const char* start;
  } cases[] = {
      {{"--help"}, "usage: corvan-fit [--degree M | --power]"},
      {{"-h"}, "usage: corvan-fit [--degree M | --power]"},
      {{"--degree", "3", "--help", "--bogus"}, "usage: corvan-fit"},
      {{"--version"}, "corvan-fit 1.0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args.back());
    const ProgramRun run = Fit(c.args);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.substr(0, std::strlen(c.start)), c.start);
    EXPECT_EQ(run.err, "");
  }
  EXPECT_EQ(Fit({"--version"}).out, "corvan-fit 1.0\n");
  // Every option the tool takes is in its help.
  const std::string help = Fit({"--help"}).out;
  for (const char* option : {"--degree", "--power", "--precision", "--chart", "--residuals",
                             "--points", "-h, --help", "--version"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

// A relative chart path is the caller's; the result file stays beside the
// data, which is found from the caller's folder too.
TEST_F(BatchTool, RelativeChartPathIsTakenFromTheCallersFolder) {
  Fixture("line.txt");
  fs::create_directories(dir_ / "run");
  const ProgramRun run =
      FitFrom(dir_ / "run", {"--degree", "3", "--chart", "rel.png", "../data/line.txt"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Slurp(dir_ / "run" / "rel.png").substr(0, 4), "\x89PNG");
  EXPECT_FALSE(fs::exists(dir_ / "data" / "rel.png"));
  EXPECT_TRUE(fs::exists(dir_ / "data" / "line-Result.txt"));
  EXPECT_FALSE(fs::exists(dir_ / "run" / "line-Result.txt"));
}

// Started in a folder that is gone, a relative path cannot be found: the
// tool says so rather than calling the file damaged.  A full path still
// works from there.
TEST_F(BatchTool, GoneWorkingFolderIsNamedAsSuch) {
  const fs::path data = Fixture("line.txt");
  fs::create_directories(dir_ / "gone");
  const ProgramRun relative = FitFrom(dir_ / "gone", {"line.txt"}, true);
  EXPECT_EQ(relative.exitCode, 1);
  EXPECT_NE(relative.err.find("the working folder is gone"), std::string::npos) << relative.err;
  EXPECT_NE(relative.err.find("line.txt"), std::string::npos) << relative.err;
  EXPECT_EQ(relative.err.find("数据格式有误请核对"), std::string::npos) << relative.err;
  EXPECT_EQ(relative.out, "");

  fs::create_directories(dir_ / "gone");
  const ProgramRun chart = FitFrom(dir_ / "gone", {"--chart", "c.png", data.string()}, true);
  EXPECT_EQ(chart.exitCode, 1);
  EXPECT_NE(chart.err.find("the working folder is gone"), std::string::npos) << chart.err;
  EXPECT_FALSE(fs::exists(dir_ / "data" / "line-Result.txt"));

  fs::create_directories(dir_ / "gone");
  const ProgramRun full = FitFrom(dir_ / "gone", {data.string()}, true);
  EXPECT_EQ(full.exitCode, 0) << full.err;
  EXPECT_TRUE(fs::exists(dir_ / "data" / "line-Result.txt"));
}

}  // namespace
