// The text reader against files on disk: which files load and with which
// exact float bits, which are short, which are damaged, which cannot be
// opened, and that a failure leaves the loaded data set alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "../support/RecordingHost.h"
#include "Errors.h"
#include "NumberScanner.h"
#include "TextReader.h"
#include "Texts.h"

namespace {

namespace fs = std::filesystem;

using corvan::testing::ProcessEnded;
using corvan::testing::RecordingHost;

enum class Outcome { kLoaded, kTooFew, kFormatError, kCannotOpen };

using Points = std::vector<std::pair<float, float>>;

struct ReadCase {
  std::string file;  // under the fixture folder, or a generated file
  Outcome outcome;
  Points points;  // when loaded: every point, compared bit for bit
};

std::string Fixture(const std::string& name) {
  return std::string(CORVAN_FIXTURES) + "/text/" + name;
}

fs::path GeneratedFolder() {
  return fs::temp_directory_path() / ("corvan_text_reader_" + std::to_string(::getpid()));
}

std::string Generated(const std::string& name) { return (GeneratedFolder() / name).string(); }

// Files too big to keep in the repository, and a pipe.
class ReadTextData : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const fs::path dir = GeneratedFolder();
    fs::create_directories(dir);
    const std::string halfway = "1.000000059604644775390625";  // 1 + 2^-24
    const std::string millionZeros(1000000, '0');
    // A number that starts a few bytes before the end of the first chunk
    // and ends in the second; the blanks before it fill the chunk.
    std::string split = "1 2\n3 4\n";
    split.append(corvan::NumberScanner::kChunkSize - split.size() - 10, ' ');
    split += "1.000000059604644775390626e0 6\n";
    std::ofstream(dir / "number_across_chunks.txt", std::ios::binary) << split;
    // The first chunk ends right after the last y, the second starts with a
    // Ctrl-Z: the y is complete, and what follows the Ctrl-Z is never read.
    std::string endsAtChunk = "1 2\n3 4\n";
    endsAtChunk.append(corvan::NumberScanner::kChunkSize - endsAtChunk.size() - 3, ' ');
    endsAtChunk += "5 6\x1Aword";
    std::ofstream(dir / "ctrl_z_after_chunk.txt", std::ios::binary) << endsAtChunk;
    // Exactly halfway, then a million zeros: ties to even.  The same with
    // a final 1 a million digits on: just above halfway, rounds up.
    std::ofstream(dir / "long_halfway.txt", std::ios::binary)
        << "1 2 3 4 5 " << halfway << millionZeros << "\n";
    std::ofstream(dir / "long_above_halfway.txt", std::ios::binary)
        << "1 2 3 4 5 " << halfway << millionZeros << "1\n";
    // Opening a pipe must not wait for a writer that never comes.
    ::mkfifo((dir / "pipe.txt").c_str(), 0600);
  }
  static void TearDownTestSuite() { fs::remove_all(GeneratedFolder()); }
};

std::vector<ReadCase> Cases() {
  constexpr float kMaxFloat = 0x1.fffffep127f;
  constexpr float kMinSubnormal = 0x1p-149f;
  const Points oneToSix = {{1, 2}, {3, 4}, {5, 6}};
  return {
      // Counting.
      {Fixture("empty.txt"), Outcome::kTooFew, {}},
      {Fixture("blanks_only.txt"), Outcome::kTooFew, {}},
      {Fixture("two_pairs.txt"), Outcome::kTooFew, {}},
      {Fixture("three_pairs.txt"), Outcome::kLoaded, oneToSix},
      {Fixture("three_pairs_no_final_line_end.txt"), Outcome::kLoaded, oneToSix},
      {Fixture("three_pairs_then_empty_lines.txt"), Outcome::kLoaded, oneToSix},
      {Fixture("six_on_one_line.txt"), Outcome::kLoaded, oneToSix},
      {Fixture("crlf.txt"), Outcome::kLoaded, {{1.5f, 2}, {3, 4}, {5, 6}}},
      {Fixture("tabs_and_other_blanks.txt"), Outcome::kLoaded, oneToSix},
      // A Ctrl-Z ends the file, also inside a number; nothing after it counts.
      {Fixture("ctrl_z.txt"), Outcome::kLoaded, oneToSix},
      {Fixture("ctrl_z_then_garbage.txt"), Outcome::kLoaded, oneToSix},
      {Generated("ctrl_z_after_chunk.txt"), Outcome::kLoaded, oneToSix},
      {Fixture("ctrl_z_before_third_pair.txt"), Outcome::kTooFew, {}},
      {Fixture("ctrl_z_first.txt"), Outcome::kTooFew, {}},
      {Fixture("ctrl_z_before_last_y.txt"), Outcome::kFormatError, {}},
      // Damage.  A fault met while counting wins over a short count.
      {Fixture("header_line.txt"), Outcome::kFormatError, {}},
      {Fixture("comma_separated.txt"), Outcome::kFormatError, {}},
      {Fixture("odd_count.txt"), Outcome::kFormatError, {}},
      {Fixture("two_pairs_and_a_half.txt"), Outcome::kFormatError, {}},
      {Fixture("two_pairs_then_word.txt"), Outcome::kFormatError, {}},
      {Fixture("three_pairs_then_mark.txt"), Outcome::kFormatError, {}},
      {Fixture("byte_order_mark.txt"), Outcome::kFormatError, {}},
      {Fixture("nan.txt"), Outcome::kFormatError, {}},
      {Fixture("inf.txt"), Outcome::kFormatError, {}},
      {Fixture("beyond_single_range.txt"), Outcome::kFormatError, {}},
      {Fixture("rounds_beyond_largest.txt"), Outcome::kFormatError, {}},
      {Fixture("number_then_letters.txt"), Outcome::kFormatError, {}},  // "100e" is no number
      // No hexadecimal form: "0x10" is "0" and then the word "x10".
      {Fixture("hex_sixteen.txt"), Outcome::kFormatError, {}},
      {Fixture("hex.txt"), Outcome::kFormatError, {}},
      // Numbers.
      {Fixture("tiny.txt"), Outcome::kLoaded, {{0.0f, -0.0f}, {kMinSubnormal, 2}, {5, 6}}},
      {Fixture("minus_as_separator.txt"), Outcome::kLoaded, {{1, -2}, {3, -4}, {5, -6}}},
      {Fixture("two_points.txt"), Outcome::kLoaded, {{1.2f, 0.3f}, {4, 5}, {6, 7}}},
      {Fixture("signs_and_exponents.txt"),
       Outcome::kLoaded,
       {{1, 2.5f}, {100, 100}, {-0.15f, 5}, {2, -0.0f}}},
      // Rounded through double, 1.000000059604644775390626, 3.40...66e38 and
      // 7.00...42e-46 would come out as 1, inf and 0; 1.00...625 and
      // 1.00...875 lie exactly halfway and tie to even.
      {Fixture("rounded_once.txt"),
       Outcome::kLoaded,
       {{0x1.000002p0f, 1}, {0x1.000004p0f, kMaxFloat}, {kMinSubnormal, 0.1f}}},
      {Generated("number_across_chunks.txt"),
       Outcome::kLoaded,
       {{1, 2}, {3, 4}, {0x1.000002p0f, 6}}},
      {Generated("long_halfway.txt"), Outcome::kLoaded, {{1, 2}, {3, 4}, {5, 1}}},
      {Generated("long_above_halfway.txt"), Outcome::kLoaded, {{1, 2}, {3, 4}, {5, 0x1.000002p0f}}},
      // Opening.
      {Fixture("missing.txt"), Outcome::kCannotOpen, {}},
      {Fixture(""), Outcome::kCannotOpen, {}},  // the fixture folder itself
      {Generated("pipe.txt"), Outcome::kCannotOpen, {}},
  };
}

// What the reader leaves behind in a window that already holds a set.
struct Earlier {
  corvan::PointColumns* data;
  corvan::PointColumns* lnData;
};

Earlier LoadEarlierSet(corvan::WindowState& state) {
  state.NumPoints = 4;
  state.Data = std::make_unique<corvan::PointColumns>(4);
  state.LnData = std::make_unique<corvan::PointColumns>(4);
  for (int i = 0; i < 4; ++i) {
    state.Data->X()[i] = 10.0f + i;
    state.Data->Y()[i] = 20.0f + i;
  }
  return {state.Data.get(), state.LnData.get()};
}

size_t OpenDescriptors() {
  return static_cast<size_t>(
      std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

TEST_F(ReadTextData, CountsParsesAndRefusesAsTheFileSays) {
  for (const ReadCase& c : Cases()) {
    SCOPED_TRACE(c.file);
    corvan::WindowState state;
    const Earlier earlier = LoadEarlierSet(state);
    RecordingHost host;
    const size_t descriptors = OpenDescriptors();

    Outcome outcome = Outcome::kLoaded;
    try {
      if (!corvan::ReadTextData(state, host, c.file)) outcome = Outcome::kCannotOpen;
    } catch (const ProcessEnded& ended) {
      EXPECT_EQ(ended.code, 0);
      outcome = Outcome::kTooFew;
    } catch (const corvan::DataFormatError&) {
      outcome = Outcome::kFormatError;
    }
    EXPECT_EQ(outcome, c.outcome);
    if (outcome != c.outcome) continue;
    EXPECT_EQ(OpenDescriptors(), descriptors) << "the file was left open";
    EXPECT_EQ(host.notices, outcome == Outcome::kCannotOpen
                                ? std::vector<std::string>{corvan::texts::kReadFileError}
                                : std::vector<std::string>{});
    EXPECT_EQ(host.errorBoxes, outcome == Outcome::kTooFew
                                   ? std::vector<std::string>{corvan::texts::kTooFewPoints}
                                   : std::vector<std::string>{});

    if (outcome != Outcome::kLoaded) {
      // The earlier set, untouched.
      EXPECT_EQ(state.NumPoints, 4);
      EXPECT_EQ(state.LnData.get(), earlier.lnData);
      EXPECT_EQ(state.Data.get(), earlier.data);
      if (state.Data.get() != earlier.data) continue;
      for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(state.Data->X()[i], 10.0f + i);
        EXPECT_EQ(state.Data->Y()[i], 20.0f + i);
      }
      continue;
    }
    EXPECT_EQ(state.NumPoints, static_cast<int32_t>(c.points.size()));
    if (state.NumPoints != static_cast<int32_t>(c.points.size())) continue;
    ASSERT_TRUE(state.Data && state.LnData);
    EXPECT_EQ(state.Data->Size(), state.NumPoints);
    EXPECT_EQ(state.LnData->Size(), state.NumPoints);
    for (int32_t i = 0; i < state.NumPoints; ++i) {
      EXPECT_EQ(Bits(state.Data->X()[i]), Bits(c.points[i].first)) << "x of point " << i;
      EXPECT_EQ(Bits(state.Data->Y()[i]), Bits(c.points[i].second)) << "y of point " << i;
    }
  }
}

}  // namespace
