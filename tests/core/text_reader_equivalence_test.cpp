// The fast text reader against the reference one (ReferenceTextReader.h): on
// many generated files, and on tricky ones cut at every chunk and part seam,
// both must end alike (loaded, short, damaged) and load the same bits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../support/RecordingHost.h"
#include "Errors.h"
#include "MappedStretchReference.h"
#include "ReferenceTextReader.h"
#include "TextReader.h"
#include "TextStretch.h"

namespace {

namespace fs = std::filesystem;

using corvan::testing::ProcessEnded;
using corvan::testing::RecordingHost;

enum class Kind { kLoaded, kTooFew, kFormatError };

// What a reader made of a file: the outcome, and every value's bits in the
// order x0, y0, x1, y1, ...
struct Outcome {
  Kind kind = Kind::kLoaded;
  std::vector<uint32_t> bits;

  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  static const char* const kNames[] = {"loaded", "too few", "format error"};
  out << kNames[static_cast<int>(o.kind)];
  if (o.kind == Kind::kLoaded) out << ", " << o.bits.size() / 2 << " points";
  return out;
}

// Whether the window holds a data set when the file is read: the reader
// reads a file in one pass when it does not, in two when it does.
enum class Earlier { kSet, kNone };

// Every failure must be found before the data set is touched: a window
// that held a set still holds it, and one that held none holds none,
// whichever way the read failed.
template <class Read>
Outcome Run(Read read, Earlier earlierSet = Earlier::kSet) {
  corvan::WindowState state;
  if (earlierSet == Earlier::kSet) {
    state.NumPoints = 1;
    state.Data = std::make_unique<corvan::PointColumns>(1);
    state.LnData = std::make_unique<corvan::PointColumns>(1);
  }
  const int32_t earlierPoints = state.NumPoints;
  const corvan::PointColumns* const earlier = state.Data.get();
  RecordingHost host;
  Outcome outcome;
  try {
    EXPECT_TRUE(read(state, host));
  } catch (const ProcessEnded&) {
    outcome.kind = Kind::kTooFew;
  } catch (const corvan::DataFormatError&) {
    outcome.kind = Kind::kFormatError;
  }
  if (outcome.kind != Kind::kLoaded) {
    EXPECT_EQ(state.Data.get(), earlier) << "a failure came after the data set was replaced";
    EXPECT_EQ(state.NumPoints, earlierPoints);
    return outcome;
  }
  for (int32_t i = 0; i < state.NumPoints; ++i) {
    outcome.bits.push_back(std::bit_cast<uint32_t>(state.Data->X()[i]));
    outcome.bits.push_back(std::bit_cast<uint32_t>(state.Data->Y()[i]));
  }
  return outcome;
}

Outcome Reference(const std::string& path) {
  return Run([&](corvan::WindowState& s, RecordingHost& h) {
    return corvan::ReferenceReadTextData(s, h, path);
  });
}

Outcome Fast(const std::string& path, corvan::TextReadLayout layout, Earlier earlier) {
  return Run([&](corvan::WindowState& s,
                 RecordingHost& h) { return corvan::ReadTextData(s, h, path, layout); },
             earlier);
}

class TextReaderEquivalence : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("corvan_equivalence_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& content) {
    const std::string path = (dir_ / "data.txt").string();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    return path;
  }

  fs::path dir_;
};

// Random text in the shapes data files have and the shapes that break them.
class TextMaker {
 public:
  explicit TextMaker(uint64_t seed) : random_(seed) {}

  std::string File() {
    // Most files are good, so that loads are compared as often as failures.
    const bool clean = Chance(60);
    int numbers = Pick(0, 3) == 0 ? Pick(0, 8) : Pick(6, 60);
    if (clean) numbers &= ~1;
    std::string text = Chance(20) ? Blanks() : "";
    for (int i = 0; i < numbers; ++i) {
      text += clean ? Number() : Item();
      text += clean || Chance(85) ? Blanks() : Glue();
    }
    if (!clean && Chance(30)) text.insert(Pick(0, static_cast<int>(text.size())), "\x1A");
    if (Chance(10)) text += "\x1A" + Item();
    return text;
  }

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool Chance(int percent) { return Pick(0, 99) < percent; }
  template <size_t N>
  const char* OneOf(const char* const (&list)[N]) {
    return list[Pick(0, static_cast<int>(N) - 1)];
  }
  std::string Digits(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += static_cast<char>('0' + Pick(0, 9));
    return s;
  }

  std::string Blanks() {
    static const char* const kBlanks[] = {" ",  " ",  "\n", "\r\n", "\t",
                                          "  ", "\v", "\f", "\r",   " \n\n \t"};
    std::string s = OneOf(kBlanks);
    while (Chance(15)) s += OneOf(kBlanks);
    return s;
  }

  // What may stand between two items without a blank.
  std::string Glue() {
    static const char* const kGlue[] = {"", "", ",", ";", "x", "e", ".", "-", "+"};
    return OneOf(kGlue);
  }

  std::string Number() {
    static const char* const kSpecial[] = {
        "1.000000059604644775390625",                   // 1 + 2^-24: halfway, ties to even
        "1.000000059604644775390626",                   // just above
        "1.00000005960464477539062499999999999999999",  // just below
        "16777217",
        "33554435",  // halfway integers
        "3.4028234e38",
        "3.40282346638528859811704183484516925440e+38",  // the largest float
        "3.4028235e38",
        "3.40282356779733661637539395458142568447e38",  // just below halfway
        "99999999999999999e22",
        "9999999999999999e23",
        "340282356779733661637e18",
        "3.40282356779733661637539395458142568448e38",  // halfway to 2^128: overflows
        "-3.4028236e38",
        "1e39",
        "99999999999999999999999999999999999999",
        "1e-45",
        "1.4e-45",
        "7e-46",
        "7.006492321624085e-46",
        "7.0064923216240854e-46",
        "1.17549435e-38",
        "1.1754942e-38",
        "2e-38",
        "1e-50",
        "-1e-50",
        "0",
        "-0",
        "+0",
        "-0.0e0",
        ".0",
        "0.",
        "00000.00000",
        "0.1",
        "0.2",
        "0.3",
        "123456789012345678901234567890",
        "1e0000000000000000000000000005",
        "1e+5",
        "1E-5",
        "2.e3",
        "-.5",
        "+.5e+1"};
    if (Chance(4)) return OneOf(kSpecial);
    std::string s;
    if (Chance(30)) s += Chance(70) ? "-" : "+";
    if (Chance(10)) s += std::string(Pick(1, 5), '0');
    const int whole = Chance(10) ? 0 : Chance(5) ? Pick(20, Chance(10) ? 130 : 38) : Pick(1, 7);
    const int fraction = Chance(30) ? 0 : Chance(5) ? Pick(20, 130) : Pick(1, 9);
    s += Digits(whole);
    if (fraction > 0 || Chance(10) || whole == 0) s += ".";
    s += whole == 0 && fraction == 0 ? "5" : Digits(fraction);
    if (Chance(25)) {
      s += Chance(50) ? "e" : "E";
      if (Chance(60)) s += Chance(50) ? "-" : "+";
      s += Chance(10) ? Digits(Pick(3, 8)) : std::to_string(Pick(0, Chance(10) ? 50 : 30));
    }
    return s;
  }

  // A number or something that only looks like one.
  std::string Item() {
    static const char* const kWords[] = {"word",     "nan",  "NaN",   "inf", "-Infinity",
                                         "nan(1_a)", "0x10", "0X1p3", "1e",  "1e+",
                                         "100ergs",  "-",    ".",     "+-1", "1..2",
                                         "1.2.3",    "1-2",  "e5",    ",",   "\xEF\xBB\xBF"};
    return Chance(15) ? OneOf(kWords) : Number();
  }

  std::mt19937_64 random_;
};

TEST_F(TextReaderEquivalence, GeneratedFilesLoadAsTheReferenceLoadsThem) {
  // Eleven pieces are more than the one pass has side buffers: its threads
  // wait for each other there.
  const corvan::TextReadLayout layouts[] = {{},      {1, 1},  {3, 2}, {7, 3},
                                            {16, 2}, {64, 4}, {1, 4}, {5, 11}};
  TextMaker maker(20261215);
  int loaded = 0, failed = 0;
  for (int file = 0; file < 2000; ++file) {
    const std::string text = maker.File();
    const std::string path = Write(text);
    const Outcome expected = Reference(path);
    (expected.kind == Kind::kLoaded ? loaded : failed)++;
    for (corvan::TextReadLayout layout : layouts) {
      for (Earlier earlier : {Earlier::kSet, Earlier::kNone}) {
        for (corvan::WalkRoute route :
             {corvan::WalkRoute::kFastest, corvan::WalkRoute::kBaseline}) {
          layout.route = route;
          const Outcome got = Fast(path, layout, earlier);
          ASSERT_EQ(got, expected)
              << "chunk " << layout.chunkSize << ", parts " << layout.parts
              << (earlier == Earlier::kSet ? ", two passes" : ", one pass")
              << (route == corvan::WalkRoute::kBaseline ? ", SSE2" : "") << ", file:\n"
              << text;
        }
      }
    }
  }
  // Both outcomes must be common, or the comparison proves little.
  EXPECT_GT(loaded, 400);
  EXPECT_GT(failed, 400);
}

// Items that straddle a seam go to the item machine, the rest to the short
// cut: with every chunk size and every number of parts, each item of these
// lies across a seam somewhere.
TEST_F(TextReaderEquivalence, EverySeamGivesTheSameBits) {
  const std::string texts[] = {
      "1 2\r\n-3.5e+2 +4.25\r\n5 6\x1A 7 word",
      "1-2 3.4.5 6e1 .5-.5\n0.000000000000000000000000000000000000000000001 7\n",
      "1.000000059604644775390625 3.4028235e38\t16777217\v1e-45\f-0 2.e3\n",
      "1 2 3 4 5 6 7 8 9 100ergs",
      "1 2 3 4 5 6 7 8 9 3.40282356779733661637539395458142568448e38",
      "1 2 3 4 5 6 99999999999999999e22 7",
      "1 2 3 4 5\x1A 6 7",
      // As many numbers as bytes allow: each after the first takes two.
      "1-1-1-1-1-1-1-1+1.1.1-.1 1-1",
      "12.5 -3e2 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16.5",
      "  12345678901234567890123456789012345678901234567890 1 2 3 4 5   ",
  };
  for (const std::string& text : texts) {
    const std::string path = Write(text);
    const Outcome expected = Reference(path);
    for (size_t chunk = 1; chunk <= text.size() + 1; ++chunk) {
      for (int parts : {1, 2, 3, 4, 9}) {
        for (Earlier earlier : {Earlier::kSet, Earlier::kNone}) {
          for (corvan::WalkRoute route :
               {corvan::WalkRoute::kFastest, corvan::WalkRoute::kBaseline}) {
            ASSERT_EQ(Fast(path, {chunk, parts, route}, earlier), expected)
                << "chunk " << chunk << ", parts " << parts
                << (earlier == Earlier::kSet ? ", two passes" : ", one pass")
                << (route == corvan::WalkRoute::kBaseline ? ", SSE2" : "") << ", file:\n"
                << text;
          }
        }
      }
    }
  }
}

// A file large enough to be split by default, in two parts for two passes
// and in pieces of a megabyte for one; numbers of varying width put the
// splits at odd and even counts.
TEST_F(TextReaderEquivalence, ALargeFileGivesTheSameBitsInOnePassAndInTwo) {
  std::mt19937_64 random(15);
  std::string text;
  for (int i = 0; i < 1200001; ++i) {
    text += std::to_string(static_cast<int>(random() % 200000) - 100000);
    text += i % 3 == 0 ? ".25" : "";
    text += i % 2 == 0 ? " " : "\n";
  }
  text += "7\n";
  const std::string path = Write(text);
  const Outcome expected = Reference(path);
  ASSERT_EQ(expected.kind, Kind::kLoaded);
  for (int parts : {0, 2, 3, 100}) {
    for (Earlier earlier : {Earlier::kSet, Earlier::kNone}) {
      for (corvan::WalkRoute route : {corvan::WalkRoute::kFastest, corvan::WalkRoute::kBaseline}) {
        ASSERT_EQ(Fast(path, {size_t{1} << 18, parts, route}, earlier), expected)
            << "parts " << parts << (earlier == Earlier::kSet ? ", two passes" : ", one pass")
            << (route == corvan::WalkRoute::kBaseline ? ", SSE2" : "");
      }
    }
  }
}

// Lines of two numbers as data files have them and as they break: plain
// decimals of every length from 0 to 20 digits either side of the point,
// signs, exponents, halfway cases, words, blanks of every kind, now and
// then a Ctrl-Z.
std::string LineFile(std::mt19937_64& random) {
  static const char* const kSpecial[] = {"16777217",
                                         "-16777217",
                                         "33554435",
                                         "1.000000059604644775390625",
                                         "0.30000001192092896",
                                         "3.4028235e38",
                                         "1e39",
                                         "1e-50",
                                         "-0",
                                         "+0",
                                         ".5",
                                         "-.5",
                                         "5.",
                                         "-",
                                         ".",
                                         "+-1",
                                         "1-2",
                                         "1.2.3",
                                         "nan",
                                         "-inf",
                                         "0x10",
                                         "1e",
                                         "word",
                                         ",",
                                         "\xEF\xBB\xBF",
                                         "99999999",
                                         "-9999999",
                                         "0.00000001"};
  static const char* const kBetween[] = {" ", " ", "\t", "  ", "\v", "\f"};
  static const char* const kLineEnds[] = {"\n", "\n", "\r\n", "\n\n", "\r", " \n\t "};
  const auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  const auto number = [&] {
    if (pick(100) < 8) return std::string(kSpecial[pick(std::size(kSpecial))]);
    std::string s = pick(3) == 0 ? "-" : pick(20) == 0 ? "+" : "";
    const size_t whole = pick(4) == 0 ? pick(21) : pick(4);
    const size_t fraction = pick(4) == 0 ? pick(21) : pick(8);
    for (size_t k = 0; k < whole; ++k) s += static_cast<char>('0' + pick(10));
    if (fraction > 0 || pick(10) == 0) s += '.';
    for (size_t k = 0; k < fraction; ++k) s += static_cast<char>('0' + pick(10));
    if (whole + fraction == 0) s += '7';
    if (pick(20) == 0) s += (pick(2) ? "e" : "E") + std::to_string(static_cast<int>(pick(61)) - 30);
    return s;
  };
  std::string text = pick(5) == 0 ? kLineEnds[pick(std::size(kLineEnds))] : "";
  const size_t lines = pick(40);
  for (size_t line = 0; line < lines; ++line) {
    text += number() + kBetween[pick(std::size(kBetween))] + number();
    if (line + 1 < lines || pick(2)) text += kLineEnds[pick(std::size(kLineEnds))];
  }
  if (pick(10) == 0) text.insert(pick(text.size() + 1), "\x1A");
  return text;
}

// What a walk through a stretch made of it: the failure's text, or the
// numbers' bits and whether a Ctrl-Z ended it.
struct Walked {
  std::string failure;
  std::vector<uint32_t> bits;
  bool ctrlZ = false;
  bool operator==(const Walked&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Walked& w) {
  if (!w.failure.empty()) return out << "failure \"" << w.failure << '"';
  return out << w.bits.size() << " numbers" << (w.ctrlZ ? ", Ctrl-Z" : "");
}

// Runs read(x, y) with columns of room for the stretch, its numbers
// interleaved as x0, y0, x1, ... on the way out.
template <class Read>
Walked Walk(corvan::Stretch stretch, Read read) {
  const size_t room = static_cast<size_t>(corvan::MostNumbers(stretch) + 1) / 2;
  std::vector<float> x(room), y(room);
  Walked walked;
  try {
    const corvan::StretchCount count = read(x.data(), y.data());
    walked.ctrlZ = count.ctrlZ;
    for (int64_t i = 0; i < count.numbers; ++i) {
      walked.bits.push_back(std::bit_cast<uint32_t>(i % 2 == 0 ? x[i / 2] : y[i / 2]));
    }
  } catch (const corvan::DataFormatError& error) {
    walked.failure = error.what();
  }
  return walked;
}

// The walk of TextStretch.cpp against the one by a map of the blanks that
// it replaced (MappedStretchReference.h): on lines of every shape, whole
// and in parts cut at blanks, with chunks of every size from one byte, so
// that numbers and lines fall across chunk ends everywhere, in both builds
// of the walk, both must read the same numbers to the bit, count the same,
// and fail alike with the same text.
TEST_F(TextReaderEquivalence, TheWalkReadsStretchesAsTheMappedWalkDid) {
  std::mt19937_64 random(20261218);
  std::vector<size_t> chunks;
  for (size_t chunk = 1; chunk <= 40; ++chunk) chunks.push_back(chunk);
  for (size_t chunk : {47, 48, 49, 64, 100, 4096, 1 << 18}) chunks.push_back(chunk);
  int good = 0, bad = 0;
  for (int file = 0; file < 300; ++file) {
    const std::string text = LineFile(random);
    const std::string path = Write(text);
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    const auto size = static_cast<off_t>(text.size());
    for (int parts : {1, 3}) {
      for (const corvan::Stretch stretch : corvan::SplitAtBlanks(fd, size, parts)) {
        for (size_t chunk : chunks) {
          std::vector<char> buffer(corvan::StretchBufferSize(chunk));
          const Walked expected = Walk(stretch, [&](float* x, float* y) {
            return corvan::reference::MappedConvertWholeStretch(fd, stretch, chunk, x, y);
          });
          (expected.failure.empty() ? good : bad)++;
          const Walked counted = Walk(stretch, [&](float* x, float* y) {
            const corvan::StretchCount c =
                corvan::reference::MappedCountStretch(fd, stretch, chunk);
            std::fill_n(x, (c.numbers + 1) / 2, 0.0f);
            std::fill_n(y, c.numbers / 2, 0.0f);
            return c;
          });
          for (corvan::WalkRoute route :
               {corvan::WalkRoute::kFastest, corvan::WalkRoute::kBaseline}) {
            const Walked got = Walk(stretch, [&](float* x, float* y) {
              return corvan::ConvertWholeStretch(fd, stretch, buffer.data(), chunk, x, y, route);
            });
            ASSERT_EQ(got, expected)
                << "chunk " << chunk << ", stretch " << stretch.begin << " to " << stretch.end
                << (route == corvan::WalkRoute::kBaseline ? ", SSE2" : "") << ", file:\n"
                << text;
            // Counting keeps no values: each number counts as zero bits.
            const Walked count = Walk(stretch, [&](float* x, float* y) {
              const corvan::StretchCount c =
                  corvan::CountStretch(fd, stretch, buffer.data(), chunk, route);
              std::fill_n(x, (c.numbers + 1) / 2, 0.0f);
              std::fill_n(y, c.numbers / 2, 0.0f);
              return c;
            });
            ASSERT_EQ(count, counted) << "counting, chunk " << chunk << ", file:\n" << text;
          }
        }
      }
    }
    ::close(fd);
  }
  // Both outcomes must be common, or the comparison proves little.
  EXPECT_GT(good, 5000);
  EXPECT_GT(bad, 5000);
}

// A file that shrinks between the passes, or holds other numbers on the
// second one, is a data format failure, never a crash or a read past its end.
TEST_F(TextReaderEquivalence, AFileThatChangesUnderTheReaderIsAFormatFailure) {
  const std::string path = Write("1 2 3 4 5 6");
  const int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  std::vector<char> buffer(corvan::StretchBufferSize(4));
  std::vector<float> x(3), y(3);
  // The stretch counted ran past what the file now holds.
  EXPECT_THROW(corvan::CountStretch(fd, {0, 40}, buffer.data(), 4), corvan::DataFormatError);
  EXPECT_THROW(corvan::ConvertStretch(fd, {0, 40}, buffer.data(), 4, x.data(), y.data(), 0, 6),
               corvan::DataFormatError);
  // More numbers, and fewer, than were counted.
  EXPECT_THROW(corvan::ConvertStretch(fd, {0, 11}, buffer.data(), 4, x.data(), y.data(), 0, 5),
               corvan::DataFormatError);
  EXPECT_THROW(corvan::ConvertStretch(fd, {0, 9}, buffer.data(), 4, x.data(), y.data(), 0, 6),
               corvan::DataFormatError);
  corvan::ConvertStretch(fd, {0, 11}, buffer.data(), 4, x.data(), y.data(), 0, 6);
  EXPECT_EQ(y[2], 6.0f);
  ::close(fd);
}

}  // namespace
