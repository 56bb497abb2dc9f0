// The delimited text reader against files on disk: which load with which
// exact bits, which are short, which are damaged and at which line; that
// every number is the single the text reader makes of it; and that the
// answer does not depend on how the file is cut into chunks and parts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "../support/RecordingHost.h"
#include "../support/ScratchFolder.h"
#include "DelimitedReader.h"
#include "Errors.h"
#include "TextReader.h"
#include "Texts.h"

namespace {

namespace fs = std::filesystem;

using corvan::testing::ProcessEnded;
using corvan::testing::RecordingHost;
using Points = std::vector<std::pair<float, float>>;

// Writes delimited files into a scratch folder, loads them through ReadDelimitedData and compares
// the result with what is expected. ReadWith turns the three ways a load can end into a Read
// value, and Bits turns its points into integers for an exact comparison. The table from Cases is
// run once with the default layout and again with tiny chunks and several parts. Random numbers
// are checked against the text reader instead of a table. The last tests keep one WindowState
// across loads, where order matters, and check files that cannot be read.
class DelimitedReader : public corvan::testing::ScratchFolder {
 protected:
  DelimitedReader() : ScratchFolder("corvan_delimited_") {}
};

// How a read ended: the points loaded, too few, or a damaged file with the
// line the reader named.
struct Read {
  // Points stay empty unless the outcome is kLoaded, and line stays 0 unless it is kDamaged, so a
  // test can compare all three members whatever the outcome.
  enum { kLoaded, kTooFew, kDamaged } outcome = kLoaded;
  Points points;
  long long line = 0;
};

// The caller owns the state, so it can be loaded again or inspected after a refusal. Whatever the
// reader returns is dropped: a load that ends without an exception counts as kLoaded, with the
// points the state then holds. Exceptions other than the two caught here go on to the test.
template <class Reader>
Read ReadWith(const Reader& reader, corvan::WindowState& state) {
  RecordingHost host;
  Read read;
  try {
    reader(state, host);
    // Points are copied only once the reader has returned, so a load that throws yields none, even
    // when the state still holds an earlier set.
    for (int32_t i = 0; i < state.NumPoints; ++i) {
      read.points.emplace_back(state.Data->X()[i], state.Data->Y()[i]);
    }
  } catch (const ProcessEnded&) {
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function must
    // return a Read. The whole list is compared, so a second error box would fail too.
    EXPECT_EQ(host.errorBoxes, std::vector<std::string>{corvan::texts::kTooFewPoints});
    read.outcome = Read::kTooFew;
  } catch (const corvan::DataLineError& e) {
    read.outcome = Read::kDamaged;
    read.line = e.line();
  }
  return read;
}

// A fresh state for each call, so no earlier set influences the load. Tests of a second load must
// call ReadWith with a state of their own.
Read ReadCsv(const std::string& path, const corvan::DelimitedReadLayout& layout = {}) {
  corvan::WindowState state;
  return ReadWith([&](corvan::WindowState& s,
                      RecordingHost& host) { corvan::ReadDelimitedData(s, host, path, layout); },
                  state);
}

// Bit for bit, so that -0 differs from 0.
std::vector<std::pair<uint32_t, uint32_t>> Bits(const Points& points) {
  std::vector<std::pair<uint32_t, uint32_t>> bits;
  // As floats, 0 and -0 compare equal; as bits they are 0x00000000 and 0x80000000.
  for (const auto& [x, y] : points) {
    bits.emplace_back(std::bit_cast<uint32_t>(x), std::bit_cast<uint32_t>(y));
  }
  return bits;
}

// The text in why is printed on failure and is the only way to tell which row of the table failed.
struct Case {
  const char* why;
  std::string content;
  Read expected;
};

Read Loaded(Points points) { return {Read::kLoaded, std::move(points), 0}; }
Read Damaged(long long line) { return {Read::kDamaged, {}, line}; }
// Expected for fewer than three pairs, provided no record is damaged.
const Read kTooFew{Read::kTooFew, {}, 0};

std::vector<Case> Cases() {
  const Points oneToSix = {{1, 2}, {3, 4}, {5, 6}};
  return {
      // Separators, headers and line ends.
      {"comma, one header", "x,y\n1,2\n3,4\n5,6\n", Loaded(oneToSix)},
      {"semicolon", "x;y\n1;2\n3;4\n5;6\n", Loaded(oneToSix)},
      {"tab", "x\ty\n1\t2\n3\t4\n5\t6\n", Loaded(oneToSix)},
      {"no header, no final line end", "1,2\n3,4\n5,6", Loaded(oneToSix)},
      {"CR LF", "x,y\r\n1,2\r\n3,4\r\n5,6\r\n", Loaded(oneToSix)},
      {"byte-order mark", "\xEF\xBB\xBFx,y\n1,2\n3,4\n5,6\n", Loaded(oneToSix)},
      {"byte-order mark before data",
       "\xEF\xBB\xBF"
       "1,2\n3,4\n5,6\n",
       Loaded(oneToSix)},
      {"headers in GBK, comments, units, a number in a header",
       "# \xB2\xE2\xC1\xBF run 7, "
       "2024\n\xCA\xB1\xBC\xE4,\xCE\xC2\xB6\xC8\n(s),(K)\n1,2\n3,4\n5,6\n",
       Loaded(oneToSix)},
      {"a header whose quote never closes", "\"x (in),y\n1,2\n3,4\n5,6\n", Loaded(oneToSix)},
      {"empty and blank lines among and after the data", "1,2\n\n3,4\n  \r\n5,6\n\n\n",
       Loaded(oneToSix)},
      // Fields.
      {"fields after the first two", "t,x,y\n1,2,a,b\n3,4,\n5,6,\"c,\"\"d\"\"\"\n",
       Loaded(oneToSix)},
      {"a quoted field beyond the two that spans lines", "1,2,\"a\n3,4\nb\"\n5,6\n7,8\n",
       Loaded({{1, 2}, {5, 6}, {7, 8}})},
      {"quoted numbers", "\"x\",\"y\"\n\"1\",\"2\"\n\"3\",4\n5,\"6\"\n", Loaded(oneToSix)},
      {"blanks around numbers, inside quotes too", " 1 , 2\n\" 3 \",\t4\t\n5 ,\" 6\" \n",
       Loaded(oneToSix)},
      {"decimal comma with semicolons", "x;y\n1,5;-2,25\n3;4,0\n\"5,5\";6\n",
       Loaded({{1.5f, -2.25f}, {3, 4}, {5.5f, 6}})},
      {"the grammar: signs, points, exponents", "+1,-.5\n2.,1e3\n-3.25E-2,+7e+1\n",
       Loaded({{1, -0.5f}, {2, 1000}, {-0.0325f, 70}})},
      {"a comma in a tab-separated line is no decimal point", "1\t2\n3\t4,5\n5\t6\n", Damaged(2)},
      // Counting.
      {"empty", "", kTooFew},
      {"only headers", "x,y\nm,s\n", kTooFew},
      {"hexadecimal is a header, not data", "0x10,1\n0x11,2\n0x12,3\n", kTooFew},
      {"two pairs", "x,y\n1,2\n3,4\n", kTooFew},
      // Damage, at the line of the record.
      {"a word in the data", "x,y\n1,2\n3,four\n5,6\n", Damaged(3)},
      {"one field", "1,2\n3\n5,6\n7,8\n", Damaged(2)},
      {"an empty field", "1,2\n,4\n5,6\n7,8\n", Damaged(2)},
      {"a second header after the data", "1,2\n3,4\nx,y\n5,6\n", Damaged(3)},
      {"hexadecimal", "1,2\n0x10,4\n5,6\n", Damaged(2)},
      {"inf", "1,2\ninf,4\n5,6\n", Damaged(2)},
      {"nan", "1,2\n3,nan\n5,6\n", Damaged(2)},
      {"beyond single precision", "1,2\n3,1e39\n5,6\n", Damaged(2)},
      {"two numbers in one field", "1,2\n3 4,5\n5,6\n", Damaged(2)},
      {"a quote inside a number", "1,2\n3\"3,4\n5,6\n", Damaged(2)},
      {"a doubled quote in a quoted number", "1,2\n\"3\"\"\",4\n5,6\n", Damaged(2)},
      {"a quoted number that spans lines", "1,2\n\"3\n\",4\n5,6\n", Damaged(2)},
      {"a quote never closed in a number", "1,2\n3,4\n5,\"6\n", Damaged(3)},
      {"a quote never closed beyond the numbers", "1,2\n3,4,\"a\n5,6\n7,8\n", Damaged(2)},
      {"lines counted through a quoted field and a CR LF", "h\r\n1,2,\"a\nb\nc\"\n3,4\n5,6\nx,y\n",
       Damaged(7)},
      {"separator fixed by the first data line", "1;2\n3,4\n5;6\n", Damaged(2)},
  };
}

TEST_F(DelimitedReader, LoadsRefusesAndNamesTheLineAsTheFileSays) {
  for (const Case& c : Cases()) {
    const std::string path = Write("case.csv", c.content);
    const Read read = ReadCsv(path);
    // A wrong outcome ends the whole test, so later rows are not run; wrong points or a wrong line
    // are reported and the loop goes on.
    ASSERT_EQ(read.outcome, c.expected.outcome) << c.why;
    EXPECT_EQ(Bits(read.points), Bits(c.expected.points)) << c.why;
    EXPECT_EQ(read.line, c.expected.line) << c.why;
  }
}

// Every case again with records and fields across every seam: chunks of a
// few bytes, and up to seven parts, which fall inside quoted fields.
TEST_F(DelimitedReader, TheSameWhereverChunksAndPartsEnd) {
  for (const Case& c : Cases()) {
    const std::string path = Write("case.csv", c.content);
    // A chunk of 1 puts a seam between every two bytes, while 64 holds many of the cases whole.
    // The variable is a size_t because an int could not go into the braces of the layout without
    // narrowing.
    for (size_t chunk : {1, 2, 3, 5, 16, 64}) {
      for (int parts : {1, 2, 3, 7}) {
        const Read read = ReadCsv(path, {chunk, parts});
        ASSERT_EQ(read.outcome, c.expected.outcome) << c.why << " " << chunk << " " << parts;
        EXPECT_EQ(Bits(read.points), Bits(c.expected.points)) << c.why << " " << chunk;
        EXPECT_EQ(read.line, c.expected.line) << c.why << " " << chunk << " " << parts;
      }
    }
  }
}

// A random number of the text reader's grammar: now and then long, near
// the ends of single precision, or exactly halfway between two singles.
std::string RandomNumber(std::mt19937_64& random) {
  // Gives 0 to n - 1, so n must be at least 1.
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<uint64_t>(n)); };
  const auto digits = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + pick(10));
    return s;
  };
  // Four special shapes at one in twelve each; the other eight go to the general form below. All
  // of them must load, since the test expects no refusal.
  switch (pick(12)) {
    case 0:
      // A tie goes to the even neighbour, so the right single is exactly 1.
      return "1.000000059604644775390625";  // 1 + 2^-24, halfway
    case 1:
      // At most 38 digits before the point keeps the value within 1e38, inside single precision,
      // while up to 149 after it make very long tokens.
      return digits(1 + pick(38)) + "." + digits(pick(150));
    case 2:
      // At most four more digits give 3.40282349999e38, still below about 3.40282357e38, where
      // rounding would reach infinity. These all round to the largest single.
      return "3.4028234" + digits(pick(5)) + "e38";
    case 3:
      // Exponents from -38 to -47 run from the smallest normal singles through the subnormal ones
      // to values that round to zero.
      return "1." + digits(pick(8)) + "e-" + std::to_string(38 + pick(10));
    default:
      break;
  }
  std::string s = std::string(pick(4) == 0 ? "-" : pick(8) == 0 ? "+" : "");
  const int whole = pick(9);
  const int fraction = pick(9);
  // With neither whole nor fraction digits one digit is forced, so a bare sign or point never
  // comes out. No whole digits with some fraction gives forms like ".5".
  s += digits(whole == 0 && fraction == 0 ? 1 : whole);
  if (fraction > 0 || pick(10) == 0) s += "." + digits(fraction);
  if (pick(5) == 0) {
    s += pick(2) != 0 ? "e" : "E";
    s += std::string(pick(3) == 0 ? "-" : pick(3) == 0 ? "+" : "");
    // Eight whole digits with an exponent of 29 stay below 1e37, so this form cannot overflow.
    s += std::to_string(pick(30));
  }
  return s;
}

// The same numbers as a text file and as delimited files of every kind:
// the same bits, pair for pair.  The text reader is the oracle.
TEST_F(DelimitedReader, EveryNumberIsTheSingleTheTextReaderMakesOfIt) {
  // A fixed seed, so a failing number comes back on the next run.
  std::mt19937_64 random(20240623);
  std::vector<std::pair<std::string, std::string>> pairs(60000);
  for (auto& [x, y] : pairs) {
    x = RandomNumber(random);
    y = RandomNumber(random);
  }
  std::string text;
  for (const auto& [x, y] : pairs) text += x + " " + y + "\n";
  corvan::WindowState textState;
  const Read expected = ReadWith(
      [&](corvan::WindowState& s, RecordingHost& host) {
        corvan::ReadTextData(s, host, Write("numbers.txt", text));
      },
      textState);
  ASSERT_EQ(expected.outcome, Read::kLoaded);
  // Without this, pairs lost by the text reader would go unnoticed if the delimited reader lost
  // the same ones.
  ASSERT_EQ(expected.points.size(), pairs.size());

  const auto comma = [](std::string s) {
    for (char& c : s) c = c == '.' ? ',' : c;
    return s;
  };
  struct Kind {
    const char* name;
    // A plain function pointer, which only lambdas without captures convert to; the pair's index
    // is therefore passed in.
    std::string (*line)(const std::string&, const std::string&, size_t);
  };
  const Kind kinds[] = {
      {"comma",
       [](const std::string& x, const std::string& y, size_t) { return x + "," + y + "\n"; }},
      {"tab, CR LF",
       [](const std::string& x, const std::string& y, size_t) { return x + "\t" + y + "\r\n"; }},
      {"quoted, more fields",
       [](const std::string& x, const std::string& y, size_t i) {
         // Odd pairs quote both numbers and even ones only x, so both forms alternate in one file.
         // Pair 1 ends in the field "n""1", whose doubled quote must not close it early.
         return "\"" + x + "\"," + (i % 2 ? "\"" + y + "\"" : y) + ",\"n\"\"" + std::to_string(i) +
                "\"\n";
       }},
      {"all quoted", [](const std::string& x, const std::string& y,
                        size_t) { return "\"" + x + "\",\"" + y + "\"\n"; }},
      {"semicolon",
       [](const std::string& x, const std::string& y, size_t) { return x + ";" + y + "\n"; }},
  };
  for (const Kind& kind : kinds) {
    std::string csv = "x,y\n";
    for (size_t i = 0; i < pairs.size(); ++i) csv += kind.line(pairs[i].first, pairs[i].second, i);
    const std::string path = Write("numbers.csv", csv);
    const Read read = ReadCsv(path);
    ASSERT_EQ(read.outcome, Read::kLoaded) << kind.name << " line " << read.line;
    EXPECT_EQ(Bits(read.points), Bits(expected.points)) << kind.name;
    // A number can be 188 characters long, so with chunks of 97 bytes a single field may span
    // several. A failed load has no points and would differ here as well.
    EXPECT_EQ(Bits(ReadCsv(path, {97, 5}).points), Bits(expected.points)) << kind.name;
  }
  // With semicolons the point may be a comma.
  std::string decimalCommas = "x;y\n";
  // Only x gets the comma, so both decimal marks occur within one line.
  for (const auto& [x, y] : pairs) decimalCommas += comma(x) + ";" + y + "\n";
  EXPECT_EQ(Bits(ReadCsv(Write("commas.csv", decimalCommas)).points), Bits(expected.points));
}

// With a data set loaded the file is read in two passes, so that the old
// set can go first: the same set as in one pass.  A damaged file leaves the
// loaded set alone.
TEST_F(DelimitedReader, ASecondLoadReadsTheSameAndADamagedOneKeepsTheFirst) {
  std::string csv = "x,y\n";
  for (int i = 0; i < 100000; ++i) {
    // Every thousandth record has a third field with a line end inside it, which makes 100 extra
    // lines for 100000 records.
    csv += std::to_string(i) + "." + std::to_string(i % 7) + "," + std::to_string(-i) +
           (i % 1000 == 0 ? ",\"a\nb\"\n" : "\n");
  }
  const std::string path = Write("big.csv", csv);
  corvan::WindowState state;
  const Read once = ReadWith([&](corvan::WindowState& s,
                                 RecordingHost& host) { corvan::ReadDelimitedData(s, host, path); },
                             state);
  ASSERT_EQ(once.outcome, Read::kLoaded);
  ASSERT_EQ(once.points.size(), 100000u);
  // The same state again, now holding the first set, which is what brings on the two passes.
  const Read twice =
      ReadWith([&](corvan::WindowState& s,
                   RecordingHost& host) { corvan::ReadDelimitedData(s, host, path); },
               state);
  EXPECT_EQ(Bits(twice.points), Bits(once.points));

  const std::string damaged = Write("damaged.csv", csv + "1,x\n");
  const Read refused =
      ReadWith([&](corvan::WindowState& s,
                   RecordingHost& host) { corvan::ReadDelimitedData(s, host, damaged); },
               state);
  EXPECT_EQ(refused.line, 100000 + 100 + 2);
  // Read from the state, since ReadWith returns no points for a refused file.
  ASSERT_EQ(state.NumPoints, 100000);
  EXPECT_EQ(state.Data->X()[99999], once.points[99999].first);
}

// Calls the reader directly, because ReadWith would drop the false it returns.
TEST_F(DelimitedReader, AFileThatCannotBeReadIsANotice) {
  // One path does not exist; the other exists but is a folder, so finding the name is not enough.
  fs::create_directories(dir_ / "folder.csv");
  for (const std::string& path :
       {(dir_ / "missing.csv").string(), (dir_ / "folder.csv").string()}) {
    corvan::WindowState state;
    RecordingHost host;
    EXPECT_FALSE(corvan::ReadDelimitedData(state, host, path));
    // The full list is compared, so the notice must be the one thing shown.
    EXPECT_EQ(host.shown,
              std::vector<std::string>{"notice:" + std::string(corvan::texts::kReadFileError)});
  }
}

}  // namespace
