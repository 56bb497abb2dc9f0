/*
 * Pins down the result file from its text to its place on disk. The first tests build the
 * polynomial and power-law texts in memory and compare them byte for byte, or by their endings,
 * with text written out by hand. Another derives the result's name from the data file's name. The
 * remaining tests write real files inside a scratch folder that the fixture makes before a test
 * and removes after it, then read them back or compare the error's message. Two of them also
 * change process-wide state, the working folder and the umask, and put it back before they check
 * results.
 */
#include "ResultFile.h"

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "Errors.h"
#include "Texts.h"

namespace corvan {
namespace {

namespace fs = std::filesystem;
using ::testing::EndsWith;

// The GBK bytes of the three labels, spelt out so that a slip in the
// writer's own constants cannot hide here.
const std::string kForm = "\xD0\xCE\xCA\xBD\xCE\xAA";
const std::string kResults = "\xBD\xE1\xB9\xFB\xC8\xE7\xCF\xC2\xA3\xBA";
const std::string kPrecision = "\xBC\xC6\xCB\xE3\xBE\xAB\xB6\xC8\xA3\xBA";

TEST(ResultFileBytes, PolynomialWorkedExample) {
  const float coef[] = {1.5f, -0.25f, 0.125f};
  const std::string expected = kForm + "Y=a0+a1*X+a2*X^2+...+am*X^m\r\n" + kResults +
                               "\r\n"
                               "\r\n" +
                               kPrecision +
                               "\r\n"
                               "0.000001000\t\r\n"
                               "a0\t\ta1\t\ta2\t\t\r\n"
                               "1.500000000\t-0.250000000\t0.125000000\t";
  // The last argument is the highest power, not the count: 2 takes three coefficients, a0 to a2.
  const std::string bytes = PolynomialResultBytes(0.000001f, coef, 2);
  EXPECT_EQ(bytes, expected);
  // 35 bytes of form line, 14 of results label and blank line, 12 of precision label, 14 of
  // precision, 14 of header and 37 of values make 126.
  EXPECT_EQ(bytes.size(), 126u);
}

TEST(ResultFileBytes, PowerLawWorkedExample) {
  const std::string expected = kResults +
                               "\r\n"
                               "\r\n" +
                               kPrecision +
                               "\r\n"
                               "0.000001000\t\r\n"
                               "A               B\r\n"
                               "1.000000000\t0.500000000\t";
  // The second argument is the logarithm of the amplitude: 0 goes in and e^0 = 1.000000000 comes
  // out under A, while the exponent 0.5 is printed as given.
  const std::string bytes = PowerLawResultBytes(0.000001f, 0.0f, 0.5f);
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(bytes.size(), 83u);
}

TEST(ResultFileBytes, HeaderAndValuesFollowTheHighestPower) {
  float coef[10];
  // Coefficient i holds the value i, so a column out of order or left out shows at once.
  for (int i = 0; i < 10; ++i) coef[i] = static_cast<float>(i);
  const std::string nine = PolynomialResultBytes(0.000001f, coef, 9);
  const std::string tail =
      "a0\t\ta1\t\ta2\t\ta3\t\ta4\t\ta5\t\ta6\t\ta7\t\ta8\t\ta9\t\t\r\n"
      "0.000000000\t1.000000000\t2.000000000\t3.000000000\t4.000000000\t"
      "5.000000000\t6.000000000\t7.000000000\t8.000000000\t9.000000000\t";
  EXPECT_THAT(nine, EndsWith(tail));

  const std::string one = PolynomialResultBytes(0.000001f, coef, 1);
  // 35 bytes are the 6 of the label, the 27 of the formula and the line end; the formula is
  // general and does not change with the power.
  EXPECT_EQ(one.substr(0, 35), nine.substr(0, 35));  // the same form line
  EXPECT_THAT(one, EndsWith("a0\t\ta1\t\t\r\n0.000000000\t1.000000000\t"));
}

TEST(ResultFileBytes, SinglesPrintAsWidenedAndAmplitudeStaysDouble) {
  // 0.1 held as a single shows its own digits; e^1 computed in double is
  // 2.718281828..., where the single nearest e would print 2.718281746.
  const std::string bytes = PowerLawResultBytes(0.1f, 1.0f, 0.1f);
  EXPECT_NE(bytes.find("0.100000001\t\r\n"), std::string::npos);
  // The leading line end ties the match to the start of the values line, as 0.100000001 also
  // stands in the precision line.
  EXPECT_NE(bytes.find("\r\n2.718281828\t0.100000001\t"), std::string::npos);
}

TEST(ResultFileBytes, NonFiniteNumbersAreBareWords) {
  const float inf = std::numeric_limits<float>::infinity();
  const float coef[] = {std::nanf(""), -inf, inf};
  EXPECT_THAT(PolynomialResultBytes(0.000001f, coef, 2), EndsWith("\r\nnan\t-inf\tinf\t"));
  // e^1000 is beyond the range of a double and prints as inf; a NaN with its sign bit set still
  // prints without a minus.
  EXPECT_THAT(PowerLawResultBytes(0.000001f, 1000.0f, -std::nanf("")), EndsWith("\r\ninf\tnan\t"));
}

// The name is cut at the first dot, not the last, so "run.2.txt" gives "run". A name with no dot
// has an empty stem, just like one that begins with a dot.
TEST(ResultFileName, StemBeforeTheFirstDot) {
  const struct {
    const char* data;
    const char* result;
  } cases[] = {
      {"sample.txt", "sample-Result.txt"}, {"run.2.txt", "run-Result.txt"},
      {"数据.txt", "数据-Result.txt"},     {"sample", "-Result.txt"},
      {".hidden", "-Result.txt"},          {"", "-Result.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResultFileName(c.data), c.result) << c.data;
  }
}

class WriteResultFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("corvan_result_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The seed and test name can come up again in a later run, so leftovers of an earlier one are
    // cleared before the folder is made.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Binary mode and the stream buffer iterator keep line ends and blanks as they are; a file that
  // cannot be opened reads as empty.
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path dir_;
};

TEST_F(WriteResultFileTest, WritesTheBytesAsTheyAreAndEmptiesAnOldFile) {
  const fs::path path = dir_ / "数据-Result.txt";
  // The old content is far longer than the new, so any tail left behind would show. The temporary
  // stream closes at the end of the statement, before the writer runs.
  std::ofstream(path, std::ios::binary) << std::string(1000, 'x');
  const std::string bytes = "line\r\nend\t\n";
  WriteResultFile(path.string(), bytes);
  EXPECT_EQ(Read(path), bytes);
}

// The message names the file by its full path and gives the system's
// reason, whatever kind of thing stands in the way.
TEST_F(WriteResultFileTest, RefusesWhatCannotBeWrittenNamingPathAndReason) {
  fs::create_directory(dir_ / "a folder");
  const struct {
    std::string name;
    int error;
  } targets[] = {
      {(dir_ / "missing folder" / "sample-Result.txt").string(), ENOENT},
      {(dir_ / "a folder").string(), EISDIR},
      {"/dev/full", ENOSPC},  // opens, but the data cannot reach it
  };
  for (const auto& t : targets) {
    try {
      WriteResultFile(t.name, std::string(100, 'x'));
      ADD_FAILURE() << "wrote " << t.name;
    } catch (const Error& e) {
      EXPECT_EQ(e.what(),
                texts::kCannotWriteResult + t.name + "（" + std::strerror(t.error) + "）");
    }
  }
  // A refusal must not put a regular file in place of the folder or the device.
  EXPECT_TRUE(fs::is_directory(dir_ / "a folder"));
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// A bare name is the working folder's file, and the message says which.
TEST_F(WriteResultFileTest, BareNameIsShownWithTheWorkingFolder) {
  const fs::path previous = fs::current_path();
  fs::current_path(dir_);
  // A folder under the result's own name makes the write fail with EISDIR.
  fs::create_directory(dir_ / "x-Result.txt");
  std::string message;
  try {
    WriteResultFile("x-Result.txt", "bytes");
  } catch (const Error& e) {
    message = e.what();
  }
  WriteResultFile("y-Result.txt", "bytes");
  // The working folder belongs to the whole process, so it is restored before the checks, which
  // use full paths.
  fs::current_path(previous);
  EXPECT_EQ(message, texts::kCannotWriteResult + (dir_ / "x-Result.txt").string() + "（" +
                         std::strerror(EISDIR) + "）");
  EXPECT_EQ(Read(dir_ / "y-Result.txt"), "bytes");
}

// The file is replaced, not rewritten: its permission bits stay, a new file
// gets those of the umask, a link stays a link, and nothing else is left in
// the folder.
TEST_F(WriteResultFileTest, ReplacesTheFileKeepingItsModeAndLinks) {
  const fs::path kept = dir_ / "kept-Result.txt";
  std::ofstream(kept) << "old";
  fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const fs::path linked = dir_ / "elsewhere.txt";
  std::ofstream(linked) << "old";
  // The link holds a bare file name, which is resolved from the link's own folder.
  fs::create_symlink(linked.filename(), dir_ / "link-Result.txt");

  // With this umask a new file asked for with 0666 ends up as 0640, the same bits that were set by
  // hand on the kept file.
  const mode_t mask = ::umask(027);
  WriteResultFile(kept.string(), "new");
  WriteResultFile((dir_ / "fresh-Result.txt").string(), "new");
  WriteResultFile((dir_ / "link-Result.txt").string(), "new");
  ::umask(mask);

  EXPECT_EQ(Read(kept), "new");
  EXPECT_EQ(fs::status(kept).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(fs::status(dir_ / "fresh-Result.txt").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_TRUE(fs::is_symlink(dir_ / "link-Result.txt"));
  // The new bytes arrived in the file the link points to.
  EXPECT_EQ(Read(linked), "new");
  // The four are the kept file, the fresh one, the link and its target; a scratch file left behind
  // would be a fifth.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 4);
}

}  // namespace
}  // namespace corvan
