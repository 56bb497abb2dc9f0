// The batch tool end to end: the real program, the real solver library, real
// files in a scratch folder.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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
      {"points of two files",
       {"--points", "data/line.txt"},
       "line.txt",
       1,
       "--points takes one data file"},
      {"points as JSON", {"--points", "--json"}, "line.txt", 1, "--json goes with a fit"},
      {"one chart for two files",
       {"--chart", "c.png", "elsewhere/line.dat"},
       "line.txt",
       1,
       "would both be charted to c-line.png"},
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

// A spreadsheet's export of the same pairs as line.txt gives the same
// result file and footer; a damaged one the window's message, then the
// line on its own, and in JSON the window's message alone.
TEST_F(BatchTool, DelimitedTextFitsAsItsTextTwinAndNamesTheDamagedLine) {
  const fs::path text = Fixture("line.txt");
  const fs::path csv = dir_ / "data" / "line.CSV";
  std::ofstream(csv, std::ios::binary) << "\xEF\xBB\xBFx,\"y (m)\"\r\n1,3\r\n2,\"5\"\r\n3,7\r\n"
                                          "4,9\r\n5,11\r\n";
  const ProgramRun fromText = Fit({text.string()});
  ASSERT_EQ(fromText.exitCode, 0) << fromText.err;
  const std::string result = Slurp(dir_ / "data" / "line-Result.txt");
  fs::remove(dir_ / "data" / "line-Result.txt");
  const ProgramRun fromCsv = Fit({csv.string()});
  ASSERT_EQ(fromCsv.exitCode, 0) << fromCsv.err;
  EXPECT_EQ(fromCsv.out, fromText.out);
  EXPECT_EQ(Slurp(dir_ / "data" / "line-Result.txt"), result);

  const fs::path damaged = dir_ / "data" / "damaged.tsv";
  std::ofstream(damaged, std::ios::binary) << "x\ty\n1\t3\n2\t5\n3\tseven\n";
  const ProgramRun refused = Fit({damaged.string()});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_EQ(refused.err, "数据格式有误请核对\nline 4: the first two fields are not two numbers\n");
  const ProgramRun json = Fit({"--json", damaged.string()});
  const QJsonObject failure =
      QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object()["error"].toObject();
  EXPECT_EQ(failure["message"].toString().toStdString(), "数据格式有误请核对");
  EXPECT_EQ(failure["kind"].toString().toStdString(), "data");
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
                             "--json", "--points", "-h, --help", "--version"}) {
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

// The objects --json prints, one a line; a line that is not one fails.
std::vector<QJsonObject> JsonLines(const std::string& out) {
  std::vector<QJsonObject> objects;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
    EXPECT_TRUE(document.isObject()) << line;
    objects.push_back(document.object());
  }
  return objects;
}

std::string Fixed9(double value) {
  char text[400];
  std::snprintf(text, sizeof text, "%10.9f", value);
  return text;
}

// The shortest decimal that reads back to value, as the double it reads as.
double ShortestSingle(float value) {
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  double shortest = 0;
  std::from_chars(text, end, shortest);
  return shortest;
}

// A JSON number that stands for a single: its shortest decimal exactly, so
// that the text QJsonDocument wrote reads back to the same single.
float JsonSingle(const QJsonValue& value) {
  EXPECT_TRUE(value.isDouble());
  const float single = static_cast<float>(value.toDouble());
  EXPECT_EQ(value.toDouble(), ShortestSingle(single));
  return single;
}

// Blank-separated words of the line at index of text (lines end in LF or
// CR LF).
std::vector<std::string> WordsOfLine(const std::string& text, size_t index) {
  std::istringstream lines(text);
  std::string line;
  for (size_t i = 0; i <= index; ++i) std::getline(lines, line);
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The JSON object of a fit says what the result file and the footer of the
// same fit say: the coefficients as the file prints them, the deviation,
// verdict and point to delete as the footer has them, that point's x and y
// as --points prints the point of that number in chart order.
TEST_F(BatchTool, JsonTellsWhatTheResultFileAndTheFooterTell) {
  const struct {
    const char* fixture;
    const char* folder;
    std::vector<std::string> options;
    bool power;
  } cases[] = {
      {"line.txt", "batch", {"--degree", "1"}, false},
      {"square.txt", "batch", {"--power", "--precision", "0.00001"}, true},
      {"pow02_noisy_wide.txt", "lsq", {"--power"}, true},
      {"syn15_noisy_deg4.txt", "lsq", {"--degree", "2"}, false},
      {"syn11_repeated_x_deg3.txt", "lsq", {"--degree", "1", "--chart", "c.svg"}, false},
      {"syn23_tiny_x_deg2.txt", "lsq", {"--degree", "2"}, false},
      {"plain.xlsx", "xlsx", {"--degree", "3"}, false},
  };
  bool poorSeen = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    const fs::path data = Fixture(c.fixture, c.folder);
    std::vector<std::string> args = c.options;
    args.push_back(data.string());
    const ProgramRun footer = Fit(args);
    ASSERT_EQ(footer.exitCode, 0) << footer.err;
    const fs::path resultFile = data.parent_path() / (data.stem().string() + "-Result.txt");
    const std::string result = Slurp(resultFile);
    args.insert(args.begin(), "--json");
    const ProgramRun run = Fit(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Slurp(resultFile), result);
    const std::vector<QJsonObject> objects = JsonLines(run.out);
    ASSERT_EQ(objects.size(), 1u) << run.out;
    const QJsonObject& o = objects[0];
    EXPECT_FALSE(o.contains("error"));
    EXPECT_EQ(o["file"].toString().toStdString(), data.string());
    EXPECT_TRUE(o["coefficient_rounding"].isNull());

    std::vector<std::pair<float, float>> points;
    std::istringstream listed(Fit({"--points", data.string()}).out);
    for (float x = 0, y = 0; listed >> x >> y;) points.emplace_back(x, y);
    EXPECT_EQ(o["points"].toInt(), static_cast<int>(points.size()));

    // The heading and the numbers are the last two lines of either layout.
    const size_t lines = std::count(result.begin(), result.end(), '\n');
    const std::vector<std::string> heading = WordsOfLine(result, lines - 1);
    const std::vector<std::string> numbers = WordsOfLine(result, lines);
    EXPECT_EQ(o["fit"].toString(), c.power ? "power" : "polynomial");
    if (c.power) {
      EXPECT_TRUE(o["degree"].isNull());
    } else {
      EXPECT_EQ(o["degree"].toInt(), std::stoi(c.options[1]));
    }
    const QJsonArray names = o["coefficient_names"].toArray();
    const QJsonArray coefficients = o["coefficients"].toArray();
    ASSERT_EQ(names.size(), static_cast<qsizetype>(heading.size()));
    ASSERT_EQ(coefficients.size(), static_cast<qsizetype>(numbers.size()));
    for (size_t i = 0; i < heading.size(); ++i) {
      EXPECT_EQ(names[i].toString().toStdString(), heading[i]);
      // The power law's A is a double in the result file too.
      const double value = c.power && i == 0 ? coefficients[i].toDouble()
                                             : static_cast<double>(JsonSingle(coefficients[i]));
      EXPECT_EQ(Fixed9(value), numbers[i]) << heading[i];
    }

    const std::string line = footer.out;
    char deviation[64];
    std::snprintf(deviation, sizeof deviation, "%.6f", JsonSingle(o["residual_sd"]));
    EXPECT_EQ(line.find(std::string("剩余标准偏差：") + deviation), 0u) << line << deviation;
    const bool poor = line.find("拟合效果差") != std::string::npos;
    poorSeen = poorSeen || poor;
    EXPECT_EQ(o["verdict"].toString(), poor ? "poor" : "good");
    const size_t head = line.find("建议删除第");
    if (head == std::string::npos) {
      EXPECT_TRUE(o["delete_point"].isNull());
    } else {
      const int number = std::stoi(line.substr(head + std::strlen("建议删除第")));
      const QJsonObject point = o["delete_point"].toObject();
      EXPECT_EQ(point["number"].toInt(), number);
      std::vector<size_t> order(points.size());
      std::iota(order.begin(), order.end(), 0);
      std::stable_sort(order.begin(), order.end(),
                       [&](size_t a, size_t b) { return points[a].first < points[b].first; });
      ASSERT_GE(number, 1);
      EXPECT_EQ(JsonSingle(point["x"]), points[order[number - 1]].first);
      EXPECT_EQ(JsonSingle(point["y"]), points[order[number - 1]].second);
    }

    EXPECT_EQ(fs::path(o["result_file"].toString().toStdString()), resultFile);
    const auto chart = std::find(c.options.begin(), c.options.end(), "--chart");
    if (chart == c.options.end()) {
      EXPECT_TRUE(o["chart"].isNull());
    } else {
      const fs::path saved = o["chart"].toString().toStdString();
      EXPECT_EQ(saved, dir_ / chart[1]);
      EXPECT_EQ(Slurp(saved).substr(0, 5), "<?xml");
    }
  }
  EXPECT_TRUE(poorSeen) << "no case has a point to delete";
}

// High powers on x far from 0 (years): the coefficients' rounding to singles
// alone moves the fitted curve more than the residuals, so the verdict and
// the point to delete are the rounding's.  The tool says so on stderr and
// in the JSON object, with the mean x to subtract; the same data with that
// mean subtracted fit closely and draw no warning, which shows the advice
// is sound.
TEST_F(BatchTool, SaysWhenTheCoefficientsRoundingOutweighsTheResiduals) {
  const fs::path years = Fixture("years_sine.txt");
  const fs::path centred = Fixture("years_sine_centred.txt");
  for (const char* degree : {"4", "6"}) {
    SCOPED_TRACE(degree);
    const ProgramRun plain = Fit({"--degree", degree, years.string()});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(plain.err.find("warning: "), 0u) << plain.err;
    EXPECT_NE(plain.err.find("subtract the mean x, 2005)"), std::string::npos) << plain.err;
    const ProgramRun json = Fit({"--json", "--degree", degree, years.string()});
    EXPECT_EQ(json.err, plain.err);
    const std::vector<QJsonObject> objects = JsonLines(json.out);
    ASSERT_EQ(objects.size(), 1u);
    const QJsonObject rounding = objects[0]["coefficient_rounding"].toObject();
    EXPECT_GT(rounding["reach"].toDouble(), JsonSingle(objects[0]["residual_sd"]));
    EXPECT_EQ(rounding["at_x"].toDouble(), 2020.0);
    EXPECT_EQ(rounding["mean_x"].toDouble(), 2005.0);
    EXPECT_EQ(rounding["message"].toString().toStdString() + "\n", json.err);

    const ProgramRun shifted = Fit({"--json", "--degree", degree, centred.string()});
    ASSERT_EQ(shifted.exitCode, 0) << shifted.err;
    EXPECT_EQ(shifted.err, "");
    const std::vector<QJsonObject> fitted = JsonLines(shifted.out);
    ASSERT_EQ(fitted.size(), 1u);
    EXPECT_TRUE(fitted[0]["coefficient_rounding"].isNull());
    EXPECT_LT(JsonSingle(fitted[0]["residual_sd"]), 2.0f);
  }
  // Among several files the warning names its file, as every message does.
  const ProgramRun both = Fit({"--degree", "4", years.string(), centred.string()});
  EXPECT_EQ(both.err.find(years.string() + ": warning: "), 0u) << both.err;
  EXPECT_EQ(std::count(both.err.begin(), both.err.end(), '\n'), 1);
}

// Each kind of failure gives one object naming it, with the message stderr
// has and the exit code the run gives.
TEST_F(BatchTool, JsonFailuresSayWhatKindTheyAre) {
  enum class Program { Built, WithoutSolver, WithoutChartModule };
  const struct {
    const char* name;
    std::vector<std::string> options;
    const char* fixture;  // nullptr: a file that does not exist
    Program program;
    const char* kind;
    int exitCode;
  } cases[] = {
      {"too few", {}, "two_points.txt", Program::Built, "too_few", 2},
      {"damaged", {}, "header.txt", Program::Built, "data", 2},
      {"not positive", {"--power"}, "negative_x.txt", Program::Built, "data", 2},
      {"missing", {}, nullptr, Program::Built, "file", 1},
      {"result file", {}, "line.txt", Program::Built, "file", 1},
      {"chart module", {"--chart", "c.png"}, "line.txt", Program::WithoutChartModule, "file", 1},
      {"solver", {}, "line.txt", Program::WithoutSolver, "solver", 1},
  };
  const fs::path alone = dir_ / "alone";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_ / "data");
    fs::remove_all(alone);
    fs::create_directories(dir_ / "data");
    fs::create_directories(alone);
    program_ = CORVAN_FIT_PROGRAM;
    if (c.program != Program::Built) {
      program_ = (alone / "corvan-fit").string();
      fs::copy_file(CORVAN_FIT_PROGRAM, program_);
      if (c.program == Program::WithoutChartModule) {
        fs::copy_file(QUELMAR_LIBRARY, alone / fs::path(QUELMAR_LIBRARY).filename());
      }
    }
    const fs::path data = c.fixture ? Fixture(c.fixture) : dir_ / "data" / "absent.txt";
    // A folder where the result file should go cannot be replaced by it.
    if (std::string(c.name) == "result file")
      fs::create_directories(dir_ / "data" / "line-Result.txt");
    std::vector<std::string> args = c.options;
    args.insert(args.begin(), "--json");
    args.push_back(data.string());
    const ProgramRun run = Fit(args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    const std::vector<QJsonObject> objects = JsonLines(run.out);
    ASSERT_EQ(objects.size(), 1u) << run.out;
    EXPECT_EQ(objects[0]["file"].toString().toStdString(), data.string());
    const QJsonObject error = objects[0]["error"].toObject();
    EXPECT_EQ(error["kind"].toString().toStdString(), c.kind);
    EXPECT_EQ(error["exit_code"].toInt(), run.exitCode);
    EXPECT_EQ(error["message"].toString().toStdString() + "\n", run.err);
    // Without --json the same message and exit code.
    args.erase(args.begin());
    const ProgramRun plain = Fit(args);
    EXPECT_EQ(plain.err, run.err);
    EXPECT_EQ(plain.exitCode, run.exitCode);
  }
}

// Several data files: each fitted as if it were the only one, a failure
// stopping none of the others, every line about a file led by its name, the
// charts named after the data files, and the highest exit code.
TEST_F(BatchTool, ManyFilesAreFittedInTurnAsIfAlone) {
  fs::create_directories(dir_ / "data" / "more");
  fs::create_directories(dir_ / "charts");
  Fixture("line.txt");
  Fixture("two_points.txt");
  fs::copy_file(fs::path(CORVAN_FIXTURES) / "batch" / "square.txt",
                dir_ / "data" / "more" / "sq.txt");
  const std::vector<std::string> files{"data/line.txt", "data/two_points.txt", "data/absent.txt",
                                       "data/more/sq.txt"};
  std::vector<std::string> args{"--degree", "2", "--chart", "charts/fit.png"};
  args.insert(args.end(), files.begin(), files.end());

  // Each alone, for what the run over all of them must repeat.
  std::vector<ProgramRun> alone;
  std::vector<std::string> charts;
  std::vector<std::string> results;
  for (const std::string& file : files) {
    alone.push_back(Fit({"--degree", "2", "--chart", "charts/alone.png", file}));
    charts.push_back(
        fs::exists(dir_ / "charts" / "alone.png") ? Slurp(dir_ / "charts" / "alone.png") : "");
    fs::remove(dir_ / "charts" / "alone.png");
    const fs::path data = dir_ / file;
    const fs::path result = data.parent_path() / (data.stem().string() + "-Result.txt");
    results.push_back(fs::exists(result) ? Slurp(result) : "");
    fs::remove(result);
  }
  ASSERT_EQ(alone[0].exitCode, 0);
  ASSERT_EQ(alone[1].exitCode, 2);
  ASSERT_EQ(alone[2].exitCode, 1);
  ASSERT_EQ(alone[3].exitCode, 0);

  const ProgramRun run = Fit(args);
  EXPECT_EQ(run.exitCode, 2);
  std::string out;
  std::string err;
  for (size_t i = 0; i < files.size(); ++i) {
    if (!alone[i].out.empty()) out += files[i] + ": " + alone[i].out;
    if (!alone[i].err.empty()) err += files[i] + ": " + alone[i].err;
    const std::string stem = fs::path(files[i]).stem().string();
    const fs::path chart = dir_ / "charts" / ("fit-" + stem + ".png");
    EXPECT_EQ(fs::exists(chart) ? Slurp(chart) : "", charts[i]) << chart;
    const fs::path result = (dir_ / files[i]).parent_path() / (stem + "-Result.txt");
    EXPECT_EQ(fs::exists(result) ? Slurp(result) : "", results[i]) << files[i];
  }
  EXPECT_EQ(run.out, out);
  EXPECT_EQ(run.err, err);
  EXPECT_TRUE(fs::exists(dir_ / "charts" / "fit-sq.png"));

  // With --json, one object a line in the order given; stderr as before.
  args.insert(args.begin(), "--json");
  const ProgramRun json = Fit(args);
  EXPECT_EQ(json.exitCode, 2);
  EXPECT_EQ(json.err, err);
  const std::vector<QJsonObject> objects = JsonLines(json.out);
  ASSERT_EQ(objects.size(), files.size()) << json.out;
  const char* kinds[] = {nullptr, "too_few", "file", nullptr};
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i]);
    EXPECT_EQ(objects[i]["file"].toString().toStdString(), files[i]);
    if (kinds[i] == nullptr) {
      EXPECT_EQ(fs::path(objects[i]["chart"].toString().toStdString()),
                dir_ / "charts" / ("fit-" + fs::path(files[i]).stem().string() + ".png"));
    } else {
      EXPECT_EQ(objects[i]["error"].toObject()["kind"].toString().toStdString(), kinds[i]);
    }
  }

  // The highest code wins whatever the order: a missing file after a fit.
  EXPECT_EQ(Fit({files[3], files[2], files[0]}).exitCode, 1);
  EXPECT_EQ(Fit({files[3], files[0]}).exitCode, 0);
}

}  // namespace
