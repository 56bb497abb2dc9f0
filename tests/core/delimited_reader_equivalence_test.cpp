// The delimited reader's walk through a part (DelimitedPart.h) against the
// one it replaced (DelimitedPartReference.h), which found each field of a
// plain line on its own: on generated files of every shape a data file
// has and the shapes that break it, read whole and in parts cut at line
// ends, with chunks of every size, in both builds of the walk, both must
// read the same pairs to the bit, count the same line ends, and end alike
// with the same message.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../support/RecordingHost.h"
#include "../support/ScratchFolder.h"
#include "DelimitedPart.h"
#include "DelimitedPartReference.h"
#include "DelimitedReader.h"
#include "Errors.h"

namespace {

using corvan::testing::ProcessEnded;
using corvan::testing::RecordingHost;

constexpr corvan::WalkRoute kRoutes[] = {corvan::WalkRoute::kFastest, corvan::WalkRoute::kBaseline};

const char* RouteName(corvan::WalkRoute route) {
  return route == corvan::WalkRoute::kBaseline ? "SSE2" : "fastest";
}

class DelimitedReaderEquivalence : public corvan::testing::ScratchFolder {
 protected:
  DelimitedReaderEquivalence() : ScratchFolder("corvan_delimited_equivalence_") {}
};

// Lines as instruments and spreadsheets write them and as they break:
// plain "x,y" lines of numbers of every length and sign, with CR LF or a
// line end alone; quoted numbers, blanks around them, more fields, quoted
// fields that span lines or never close; empty lines, decimal commas,
// the other separators, words, and now and then any byte.
class CsvMaker {
 public:
  CsvMaker(uint64_t seed, char separator) : random_(seed), separator_(separator) {}

  // Half the files are good through and through, so that long runs of
  // lines are read and not only their first bad record.
  std::string File() {
    damaged_ = Pick(2) == 0;
    std::string text;
    if (Pick(4) == 0) text += "x" + std::string(1, separator_) + "y\r\n";
    const size_t lines = Pick(6) == 0 ? Pick(400) : Pick(40);
    for (size_t line = 0; line < lines; ++line) {
      text += Line();
      if (line + 1 < lines || Pick(3) != 0) text += LineEnd();
    }
    // Any byte anywhere, now and then.
    if (damaged_ && Pick(4) == 0 && !text.empty()) {
      static const char kAny[] = {'"', '\n', '\r', ',', ';', '\t', ' ', '\0', 'x', '-', '.'};
      text.insert(Pick(text.size() + 1), 1, kAny[Pick(std::size(kAny))]);
    }
    return text;
  }

 private:
  size_t Pick(size_t n) { return static_cast<size_t>(random_() % n); }

  std::string Digits(size_t count) {
    std::string s;
    for (size_t k = 0; k < count; ++k) s += static_cast<char>('0' + Pick(10));
    return s;
  }

  // Mostly "%.6f"-like decimals; the rest every length from 0 to 20 digits
  // either side of the point, signs, exponents and numbers that are none.
  std::string Number() {
    static const char* const kSpecial[] = {"16777217",
                                           "1.000000059604644775390625",
                                           "3.4028235e38",
                                           "1e39",
                                           "-0",
                                           "+0",
                                           ".5",
                                           "-.5",
                                           "5.",
                                           "-",
                                           ".",
                                           "1-2",
                                           "1.2.3",
                                           "nan",
                                           "inf",
                                           "0x10",
                                           "1e",
                                           "word",
                                           "99999999",
                                           "-9999999",
                                           "0.00000001",
                                           "123456789",
                                           "1.5e-3"};
    if (damaged_ && Pick(100) < 6) return kSpecial[Pick(std::size(kSpecial))];
    if (Pick(2) == 0) return (Pick(4) == 0 ? "-" : "") + Digits(1 + Pick(3)) + "." + Digits(6);
    std::string s = Pick(3) == 0 ? "-" : Pick(20) == 0 ? "+" : "";
    const size_t whole = Pick(4) == 0 ? Pick(21) : Pick(5);
    const size_t fraction = Pick(4) == 0 ? Pick(21) : Pick(9);
    s += Digits(whole);
    if (fraction > 0 || Pick(10) == 0) s += '.';
    s += Digits(fraction);
    if (whole + fraction == 0) s += '7';
    // With semicolons a comma may stand for the point.
    if (separator_ == ';' && Pick(10) == 0) std::replace(s.begin(), s.end(), '.', ',');
    return s;
  }

  std::string Field() {
    const std::string number = Number();
    switch (Pick(damaged_ ? 30 : 3)) {
      case 0:
        return "\"" + number + "\"";
      case 1:
        return " " + number + " ";
      case 2:
        return "\" " + number + "\" ";
      case 3:
        return "";
      case 4:
        return "\"" + number;  // a quote never closed, or closed lines later
      default:
        return number;
    }
  }

  std::string Separator() {
    static const char kOthers[] = {',', ';', '\t', ' '};
    return std::string(1,
                       damaged_ && Pick(60) == 0 ? kOthers[Pick(std::size(kOthers))] : separator_);
  }

  std::string Line() {
    switch (Pick(damaged_ ? 40 : 80)) {
      case 0:
        return "";
      case 1:
        return "  \r";
      case 2:
        if (damaged_) return Field();  // one field
        break;
      case 3:
        if (damaged_) return Number() + "\n" + Number();  // two lines of one field
        break;
      case 4:
        if (damaged_) return Number() + "\"" + Number();
        break;
      default:
        break;
    }
    std::string line = Field() + Separator() + Field();
    if (Pick(8) == 0) {
      const std::string s(1, separator_);
      static const char* const kMore[] = {
          "a", "", "\"c,\"\"d\"\"\"", "\"a\nb\"", "\"x\r\n1,2\ny\"", "7", "\"never closed"};
      const size_t kinds = std::size(kMore) - (damaged_ ? 0 : 1);
      for (size_t k = 1 + Pick(3); k > 0; --k) line += s + kMore[Pick(kinds)];
    }
    return line;
  }

  std::string LineEnd() {
    static const char* const kEnds[] = {"\n", "\n", "\n", "\r\n", "\r\n", "\n\n", "\r", " \n"};
    return kEnds[Pick(std::size(kEnds))];
  }

  std::mt19937_64 random_;
  char separator_;
  bool damaged_ = false;
};

// What a walk through a part made of it: the failure's text, or the
// pairs' bits and what it found.
struct Walked {
  std::string failure;
  std::vector<uint32_t> bits;
  int64_t pairs = 0;
  int64_t lineEnds = 0;
  bool bad = false;
  bool unclosed = false;
  bool endsInQuote = false;
  bool operator==(const Walked&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Walked& w) {
  if (!w.failure.empty()) return out << "failure \"" << w.failure << '"';
  return out << w.pairs << " pairs, " << w.lineEnds << " line ends" << (w.bad ? ", bad" : "")
             << (w.unclosed ? ", unclosed" : "") << (w.endsInQuote ? ", ends in a quote" : "");
}

// Reads a part with read into columns of room pairs, or into none when
// room is negative (a counting pass).
Walked WalkPart(corvan::DelimitedPartReader read, int fd, corvan::Stretch part, bool endsFile,
                char separator, size_t chunk, corvan::WalkRoute route, int64_t room) {
  std::vector<float> x(static_cast<size_t>(std::max<int64_t>(room, 0)));
  std::vector<float> y(x.size());
  corvan::PairSink sink;
  if (room >= 0) sink = {x.data(), y.data(), 0, room};
  std::vector<char> buffer(corvan::DelimitedChunks::BufferSize(chunk));
  Walked walked;
  try {
    const corvan::PartRead got =
        read(fd, part, endsFile, separator, chunk, buffer.data(), sink, route);
    walked.pairs = got.pairs;
    walked.lineEnds = got.lineEnds;
    walked.bad = got.bad;
    walked.unclosed = got.unclosed;
    walked.endsInQuote = got.endsInQuote;
    // A bad record ends the part before its count is set: the pairs up to
    // it are what the sink took.
    for (int64_t i = 0; room >= 0 && i < sink.next; ++i) {
      walked.bits.push_back(std::bit_cast<uint32_t>(x[static_cast<size_t>(i)]));
      walked.bits.push_back(std::bit_cast<uint32_t>(y[static_cast<size_t>(i)]));
    }
  } catch (const corvan::DataFormatError& error) {
    walked.failure = error.what();
  }
  return walked;
}

// Cut points after line ends, chosen at random, and the file's ends.
std::vector<corvan::Stretch> PartsAtLineEnds(const std::string& text, size_t parts,
                                             std::mt19937_64& random) {
  std::vector<off_t> afterLineEnds;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') afterLineEnds.push_back(static_cast<off_t>(i + 1));
  }
  std::vector<off_t> cuts = {0};
  for (size_t k = 1; k < parts && !afterLineEnds.empty(); ++k) {
    cuts.push_back(afterLineEnds[random() % afterLineEnds.size()]);
  }
  cuts.push_back(static_cast<off_t>(text.size()));
  std::sort(cuts.begin(), cuts.end());
  std::vector<corvan::Stretch> stretches;
  for (size_t k = 0; k + 1 < cuts.size(); ++k) stretches.push_back({cuts[k], cuts[k + 1]});
  return stretches;
}

// The walk against the oracle part by part: every file whole and in up
// to five parts cut at line ends (a part may begin inside a quoted field,
// as the reader's pieces may), with chunks of every size from one byte,
// so that fields and lines fall across chunk ends everywhere; reading
// into columns, counting without them, and with too little room.
TEST_F(DelimitedReaderEquivalence, TheWalkReadsPartsAsTheOldWalkDid) {
  std::mt19937_64 random(20261218);
  std::vector<size_t> chunks;
  for (size_t chunk = 1; chunk <= 40; ++chunk) chunks.push_back(chunk);
  for (size_t chunk : {47, 48, 49, 64, 100, 4096, 1 << 18}) chunks.push_back(chunk);
  int64_t pairs = 0, bad = 0, quoted = 0;
  for (const char separator : {',', ';', '\t'}) {
    CsvMaker maker(random(), separator);
    for (int file = 0; file < 120; ++file) {
      const std::string text = maker.File();
      const std::string path = Write("part.csv", text);
      const int fd = ::open(path.c_str(), O_RDONLY);
      ASSERT_GE(fd, 0);
      for (size_t parts : {1, 2, 5}) {
        for (const corvan::Stretch part : PartsAtLineEnds(text, parts, random)) {
          const bool endsFile = part.end == static_cast<off_t>(text.size());
          const int64_t room = (part.end - part.begin + 1) / 4;
          for (size_t chunk : chunks) {
            const Walked expected = WalkPart(corvan::reference::ReadDelimitedPart, fd, part,
                                             endsFile, separator, chunk, kRoutes[0], room);
            const Walked counted = WalkPart(corvan::reference::ReadDelimitedPart, fd, part,
                                            endsFile, separator, chunk, kRoutes[0], -1);
            const int64_t tight = expected.pairs > 0 ? expected.pairs - 1 : 0;
            const Walked cramped = WalkPart(corvan::reference::ReadDelimitedPart, fd, part,
                                            endsFile, separator, chunk, kRoutes[0], tight);
            pairs += expected.pairs;
            bad += expected.bad;
            quoted += expected.endsInQuote;
            for (corvan::WalkRoute route : kRoutes) {
              const auto context = [&] {
                return std::string("separator ") +
                       (separator == '\t' ? "tab" : std::string(1, separator)) + ", chunk " +
                       std::to_string(chunk) + ", part " + std::to_string(part.begin) + " to " +
                       std::to_string(part.end) + ", " + RouteName(route) + ", file:\n" + text;
              };
              ASSERT_EQ(WalkPart(corvan::ReadDelimitedPart, fd, part, endsFile, separator, chunk,
                                 route, room),
                        expected)
                  << context();
              ASSERT_EQ(WalkPart(corvan::ReadDelimitedPart, fd, part, endsFile, separator, chunk,
                                 route, -1),
                        counted)
                  << "counting, " << context();
              ASSERT_EQ(WalkPart(corvan::ReadDelimitedPart, fd, part, endsFile, separator, chunk,
                                 route, tight)
                            .failure,
                        cramped.failure)
                  << "too little room, " << context();
            }
          }
        }
      }
      ::close(fd);
    }
  }
  // Every outcome must be common, or the comparison proves little.
  EXPECT_GT(pairs, 100000) << bad << " bad, " << quoted << " in quotes";
  EXPECT_GT(bad, 1000);
  EXPECT_GT(quoted, 100);
}

// What the reader made of a file: loaded, too few, or a failure's message.
struct Outcome {
  std::string failure;  // "too few" for a file of fewer than three pairs
  std::vector<uint32_t> bits;
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  if (!o.failure.empty()) return out << o.failure;
  return out << o.bits.size() / 2 << " points";
}

// With a set loaded the reader counts first and reads in a second pass;
// with none it reads once, in pieces.
Outcome ReadFile(const std::string& path, const corvan::DelimitedReadLayout& layout,
                 bool earlierSet) {
  corvan::WindowState state;
  if (earlierSet) {
    state.NumPoints = 1;
    state.Data = std::make_unique<corvan::PointColumns>(1);
    state.LnData = std::make_unique<corvan::PointColumns>(1);
  }
  RecordingHost host;
  Outcome outcome;
  try {
    corvan::ReadDelimitedData(state, host, path, layout);
    for (int32_t i = 0; i < state.NumPoints; ++i) {
      outcome.bits.push_back(std::bit_cast<uint32_t>(state.Data->X()[i]));
      outcome.bits.push_back(std::bit_cast<uint32_t>(state.Data->Y()[i]));
    }
  } catch (const ProcessEnded&) {
    outcome.failure = "too few";
  } catch (const corvan::DataFormatError& error) {
    outcome.failure = error.what();
  }
  return outcome;
}

// Whole files through the reader with either walk reading its parts:
// headers, the data's start and its separator, pieces and parts of every
// count, one pass and two: the same pairs, or the same "line N: ..."
// message.
TEST_F(DelimitedReaderEquivalence, FilesLoadAsWithTheOldWalk) {
  std::mt19937_64 random(20261219);
  int loaded = 0, damaged = 0;
  for (const char separator : {',', ';', '\t'}) {
    CsvMaker maker(random(), separator);
    for (int file = 0; file < 150; ++file) {
      std::string text = maker.File();
      if (file % 3 == 0) text = "# run " + std::to_string(file) + "\r\nt,x\n" + text;
      const std::string path = Write("file.csv", text);
      for (size_t chunk : {size_t{1}, size_t{7}, size_t{33}, size_t{1} << 18}) {
        for (int parts : {1, 2, 3, 7}) {
          for (bool earlierSet : {false, true}) {
            const Outcome expected = ReadFile(
                path, {chunk, parts, kRoutes[0], corvan::reference::ReadDelimitedPart}, earlierSet);
            (expected.failure.empty() ? loaded : damaged)++;
            for (corvan::WalkRoute route : kRoutes) {
              ASSERT_EQ(ReadFile(path, {chunk, parts, route, nullptr}, earlierSet), expected)
                  << "chunk " << chunk << ", " << parts << " parts, " << RouteName(route)
                  << (earlierSet ? ", two passes" : ", one pass") << ", file:\n"
                  << text;
            }
          }
        }
      }
    }
  }
  EXPECT_GT(loaded, 500);
  EXPECT_GT(damaged, 500);
}

// A large file of "%.6f" pairs with a few lines of every other kind among
// them, in the reader's own pieces: the same pairs as with the old walk.
TEST_F(DelimitedReaderEquivalence, ALargeFileInTheReadersOwnPieces) {
  std::mt19937_64 random(20261220);
  std::string text = "time,value\r\n";
  for (int i = 0; i < 300000; ++i) {
    char line[64];
    const double x = i / 1000.0;
    std::snprintf(line, sizeof line, "%.6f,%.6f", x,
                  x * 0.5 - static_cast<double>(random() % 1000));
    text += line;
    switch (random() % 500) {
      case 0:
        text += "\r\n";
        break;
      case 1:
        text += ",\"note\nacross lines\"\n";
        break;
      case 2:
        text += ",7\n\n";
        break;
      default:
        text += "\n";
    }
  }
  const std::string path = Write("large.csv", text);
  for (bool earlierSet : {false, true}) {
    const Outcome expected = ReadFile(
        path, {size_t{1} << 18, 0, kRoutes[0], corvan::reference::ReadDelimitedPart}, earlierSet);
    ASSERT_EQ(expected.bits.size(), 600000u);
    for (corvan::WalkRoute route : kRoutes) {
      EXPECT_EQ(ReadFile(path, {size_t{1} << 18, 0, route, nullptr}, earlierSet), expected)
          << RouteName(route);
    }
  }
}

}  // namespace
