// Text files built to hurt: a quarter gigabyte of blanks, a million digits in one
// number, values far outside single precision, and more pairs than memory
// holds.  Each must end as the file deserves (loaded, short, or damaged with
// the data format message and exit code 0) without a crash, a hang or memory
// in proportion to the file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/RecordingHost.h"
#include "../support/ScratchFolder.h"
#include "NumberScanner.h"
#include "OpenCommand.h"
#include "TextReader.h"
#include "Texts.h"

#if defined(__SANITIZE_ADDRESS__)
#define CORVAN_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVAN_ASAN 1
#endif
#endif

namespace {

namespace fs = std::filesystem;

using corvan::testing::ProcessEnded;
using corvan::testing::RecordingHost;

// A scratch folder of its own for each test, removed with the test.
class HostileText : public corvan::testing::ScratchFolder {
 protected:
  HostileText() : ScratchFolder("corvan_hostile_") {}
};

// The peak resident size of this process since the last ResetPeakMemory,
// in bytes, from the kernel's high-water mark.
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A size field of /proc/self/status ("VmHWM", "VmSize"), in bytes.
int64_t StatusBytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stoll(line.substr(field.size() + 1)) * 1024;
  }
  return -1;
}

int64_t PeakMemory() { return StatusBytes("VmHWM"); }

// A quarter of a gigabyte: 256 chunks, far more than the reader may hold.
// The 2 GB the size could reach would take the test most of its time to
// write, to show nothing more: the reader keeps no byte count at all.
constexpr int64_t kBlankFileSize = (int64_t{1} << 28) + 4096;

TEST_F(HostileText, AQuarterGigabyteOfBlanksIsAShortFileReadInSmallMemory) {
  std::string block(corvan::NumberScanner::kChunkSize, ' ');
  for (size_t i = 0; i < block.size(); i += 7) block[i] = "\t\n\r\v\f\n\r"[i % 7];
  const fs::path path = dir_ / "blanks.txt";
  {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    for (int64_t left = kBlankFileSize; left > 0;) {
      const size_t n = static_cast<size_t>(std::min<int64_t>(left, int64_t(block.size())));
      ASSERT_EQ(std::fwrite(block.data(), 1, n, out), n);
      left -= static_cast<int64_t>(n);
    }
    ASSERT_EQ(std::fclose(out), 0);
  }
  ASSERT_EQ(static_cast<int64_t>(fs::file_size(path)), kBlankFileSize);

  corvan::WindowState state;
  RecordingHost host;
  ResetPeakMemory();
  const int64_t before = PeakMemory();
  int code = -1;
  try {
    corvan::ReadTextData(state, host, path.string());
  } catch (const ProcessEnded& ended) {
    code = ended.code;
  }
  fs::remove(path);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(host.errorBoxes, std::vector<std::string>{corvan::texts::kTooFewPoints});
  EXPECT_FALSE(state.Data);
  EXPECT_LT(PeakMemory() - before, int64_t{32} << 20) << "the file was held in memory";
}

// Delimited files of one line past 2 GiB, in the headers, in a field past
// the first two and in a quote that never closes: each ends as it deserves,
// read in a few megabytes.  The long lines are holes in sparse files, which
// take no disk and read as zero bytes.
TEST_F(HostileText, DelimitedLinesOfGigabytesPassInSmallMemory) {
  constexpr off_t kLong = (off_t{1} << 31) + 4096;
  struct Case {
    const char* why;
    std::string before;
    std::string after;
    std::vector<std::string> shown;
  };
  const std::string format = std::string("error:") + corvan::texts::kDataFormatError;
  const Case cases[] = {
      {"a header", "x,y", "\n1,2\n3,4\n5,6\n", {}},
      {"a quoted field past the numbers", "1,2,\"", "\"\n3,4\n5,6\n", {}},
      {"a quote never closed",
       "1,2\n3,4\n5,6,\"",
       "",
       {format, "place:line 3: a quoted field is never closed", "end:0"}},
  };
  for (const Case& c : cases) {
    const fs::path path = dir_ / "long.csv";
    {
      std::ofstream out(path, std::ios::binary);
      out << c.before;
      out.seekp(kLong);
      out << c.after;
    }
    corvan::WindowState state;
    RecordingHost host;
    ResetPeakMemory();
    const int64_t before = PeakMemory();
    const fs::path folder = fs::current_path();
    try {
      corvan::OpenChosenFile(state, host, nullptr, path.string());
    } catch (const ProcessEnded&) {
    }
    fs::current_path(folder);  // a load moved it into the scratch folder
    fs::remove(path);
    EXPECT_EQ(host.shown, c.shown) << c.why;
    EXPECT_EQ(state.NumPoints, c.shown.empty() ? 3 : 0) << c.why;
#ifndef CORVAN_ASAN
    // AddressSanitizer writes the shadow of every block it hands out, so a
    // reservation sized for the long line, which the reader never touches,
    // would count as resident there.
    EXPECT_LT(PeakMemory() - before, int64_t{32} << 20) << c.why;
#endif
  }
}

enum class Outcome { kLoaded, kDataFormatMessage };

struct NumberCase {
  const char* why;
  std::string number;  // read as the y of the first of three pairs
  Outcome outcome;
  float value;  // the y read, compared bit for bit, when loaded
};

std::vector<NumberCase> NumberCases() {
  const std::string million(1000000, '0');
  const std::string thirds(1000000, '3');
  return {
      {"beyond the largest float", "1e50", Outcome::kDataFormatMessage, 0},
      {"beyond the largest float, negative", "-1e50", Outcome::kDataFormatMessage, 0},
      {"below the smallest subnormal", "1e-50", Outcome::kLoaded, 0.0f},
      {"below the smallest subnormal, negative", "-1e-50", Outcome::kLoaded, -0.0f},
      {"a million-digit integer", "1" + million, Outcome::kDataFormatMessage, 0},
      {"a million leading zeros", million + "1.5", Outcome::kLoaded, 1.5f},
      {"a million threes after the point", "0." + thirds, Outcome::kLoaded, 1.0f / 3.0f},
      {"a million zeros after the point", "0." + million + "1", Outcome::kLoaded, 0.0f},
      {"a million-digit exponent of 5", "1e" + million + "5", Outcome::kLoaded, 1e5f},
      {"an exponent past any integer", "1e+99999999999999999999999", Outcome::kDataFormatMessage,
       0},
      {"a negative exponent past any integer", "-7e-99999999999999999999999", Outcome::kLoaded,
       -0.0f},
      {"a hexadecimal exponent past any integer", "0x1p-99999999999999999999",
       Outcome::kDataFormatMessage, 0},
      {"a million hexadecimal digits", "0x1" + million + "p-4000000", Outcome::kDataFormatMessage,
       0},
  };
}

// Each number in a file of three pairs, through the open command as the
// window runs it: loaded, or the data format message and exit code 0.
TEST_F(HostileText, AbsurdNumbersLoadOrEndAsDamagedFiles) {
  const fs::path folder = fs::current_path();
  for (const NumberCase& c : NumberCases()) {
    SCOPED_TRACE(c.why);
    const std::string path = Write("number.txt", "1 " + c.number + "\n2 3\n4 5\n");
    corvan::WindowState state;
    RecordingHost host;
    bool ended = false;
    try {
      corvan::OpenChosenFile(state, host, nullptr, path);
    } catch (const ProcessEnded& end) {
      EXPECT_EQ(end.code, 0);
      ended = true;
    }
    fs::current_path(folder);
    if (c.outcome == Outcome::kDataFormatMessage) {
      EXPECT_TRUE(ended);
      EXPECT_EQ(host.errorBoxes, std::vector<std::string>{corvan::texts::kDataFormatError});
      EXPECT_FALSE(state.Data);
      continue;
    }
    EXPECT_FALSE(ended);
    EXPECT_TRUE(host.errorBoxes.empty());
    ASSERT_EQ(state.NumPoints, 3);
    EXPECT_EQ(std::bit_cast<uint32_t>(state.Data->Y()[0]), std::bit_cast<uint32_t>(c.value));
    EXPECT_EQ(state.Data->Y()[2], 5.0f);
  }
}

// The window's way of ending: the box's text goes to stderr here, so that
// the parent can see it, and the process ends at once with the code.
class ExitingHost : public corvan::UiHost {
 public:
  void ShowNotice(const std::string& text) override { Print(text); }
  void ShowErrorBox(const std::string& text) override { Print(text); }
  [[noreturn]] void EndProcess(int code) override { std::_Exit(code); }

 private:
  static void Print(const std::string& text) {
    // No allocation: memory has run out when this is called.
    [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
  }
};

// The child's address space is capped a little above what it already uses,
// and the file holds more pairs than fit below the cap.  Counting needs one
// chunk; the columns do not fit, so the allocation fails, and the open
// command ends the process as for a damaged file.
void OpenBeyondTheMemoryLimit(const std::string& path) {
  const rlim_t cap = static_cast<rlim_t>(StatusBytes("VmSize") + (int64_t{24} << 20));
  const rlimit limit{cap, cap};
  if (::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);
  corvan::WindowState state;
  ExitingHost host;
  corvan::OpenChosenFile(state, host, nullptr, path);
  std::_Exit(4);  // loaded: the cap did not hold
}

TEST_F(HostileText, MorePairsThanMemoryEndAsADamagedFileWithExitCodeZero) {
#ifdef CORVAN_ASAN
  GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space, so no cap can be set";
#else
  // 8 million pairs: 32 MB of text, 64 MB of x and y, 128 MB with their
  // logarithms.
  const int pairs = 8 << 20;
  std::string text;
  text.reserve(size_t(pairs) * 4);
  for (int i = 0; i < pairs; ++i) text += "1 2\n";
  const std::string path = Write("too_many.txt", text);
  text = std::string();
  EXPECT_EXIT(OpenBeyondTheMemoryLimit(path), ::testing::ExitedWithCode(0),
              corvan::texts::kDataFormatError);
#endif
}

}  // namespace
