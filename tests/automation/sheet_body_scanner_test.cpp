// The scanner of a sheet's plain data against the scanner as it first was
// (tests/oracles): on random sheets of the forms its quick road takes and
// of the forms just beside them, cut into pieces anywhere, both finish
// with the same cells or both give up.  And the plainest decimals, which
// a cell's value is read through first, against std::from_chars.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "CellValues.h"
#include "RandomSheet.h"
#include "SheetBodyScanner.h"
#include "SheetBodyScannerReference.h"
#include "Variant.h"

namespace {

using corvan::automation::ReadPlainDecimal;
using corvan::automation::SheetBodyScanner;
using corvan::automation::SheetData;
using corvan::oracles::SheetBodyScannerReference;
using corvan::testing::xlsx::ColumnLetters;
using corvan::testing::xlsx::Dice;

// Feeds data to a scanner in the pieces cuts makes of it, then the empty
// piece of the part's end; says how it finished and, when it did, the used
// range and every value in it.
template <typename Scanner>
std::string ScanInPieces(const std::string& data, const std::vector<size_t>& cuts) {
  SheetData sheet;
  sheet.SetSharedStrings({"first", "second", "3.5"});
  Scanner scanner(sheet);
  size_t from = 0;
  bool done = false;
  for (size_t i = 0; i <= cuts.size() && !done; ++i) {
    const size_t to = i < cuts.size() ? cuts[i] : data.size();
    const auto step = scanner.Scan(std::span<const char>(data.data() + from, to - from));
    if (step == Scanner::Step::kGaveUp) return "gave up";
    done = step == Scanner::Step::kDone;
    from = to;
  }
  if (!done && scanner.Scan({}) == Scanner::Step::kGaveUp) return "gave up at the end";
  sheet.Finish();
  std::string said =
      std::to_string(sheet.FirstUsedRow()) + " " + std::to_string(sheet.UsedRowCount()) + " " +
      std::to_string(sheet.FirstUsedColumn()) + " " + std::to_string(sheet.UsedColumnCount());
  if (uint64_t(sheet.UsedRowCount()) * sheet.UsedColumnCount() > 100000) return said + " (wide)";
  for (uint32_t r = 0; r < sheet.UsedRowCount(); ++r) {
    for (uint32_t c = 0; c < sheet.UsedColumnCount(); ++c) {
      said += '\n';
      said += corvan::automation::Describe(
          sheet.ValueAt(sheet.FirstUsedRow() - 1 + r, sheet.FirstUsedColumn() - 1 + c));
    }
  }
  return said;
}

class PlainSheetMaker : private Dice {
 public:
  // odd: one in how many tags takes a form beside the common ones, at
  // least, as a scale of the odds.
  PlainSheetMaker(uint32_t seed, uint32_t odd) : Dice(seed), odd_(odd) {}

  // The data after <sheetData>: mostly the forms programs write, now and
  // then one just beside them.
  std::string Data(int rows) {
    std::string xml;
    uint32_t row = 0;
    for (int r = 0; r < rows; ++r) {
      row += 1 + (Chance(6) ? Below(30) : 0);
      xml += Row(row);
      uint32_t col = 0;
      const int cells = int(Below(5));
      for (int c = 0; c < cells; ++c) {
        col += 1 + (Chance(6) ? Below(40) : 0);
        xml += Cell(row, col);
        if (Odd(30)) xml += Pick({" ", "\n  ", "\t"});
      }
      xml += Odd(40) ? Pick({"</row >", "</row\n>", "</rowx>", "</c>"}) : "</row>";
    }
    return xml + Pick({"</sheetData>", "</sheetData>", "</sheetData >", "</sheetdata>"}) +
           "<pageMargins left=\"0.7\"/></worksheet>";
  }

 private:
  std::string Row(uint32_t row) {
    const std::string n = std::to_string(row);
    if (!Odd(8)) return "<row r=\"" + n + "\">";
    return Pick({"<row>", "<row/>", "<row r=\"", "<row spans=\"1:2\" r=\"", "<row r='",
                 "<row  r=\"", "<row r=\"0", "<row r=\"1048577\"><row r=\"", "<row x:r=\"",
                 "<row r=\"1\" r=\"", "<row xmlns=\"x\" r=\"", "<rows r=\""}) +
           n +
           Pick({"\">", "\" spans=\"1:5\" ht=\"15\">", "\"/>", "\" >", "'>", "\" ht='2'>",
                 "\" customHeight=\"1\" x14ac:dyDescent=\"0.25\">", "\"\t>"});
  }

  std::string Reference(uint32_t row, uint32_t col) {
    if (!Odd(10)) return ColumnLetters(col) + std::to_string(row);
    return Pick({"a", "A0", "XFD", "XFE", "AAAA", "A", " A", "$A"}) +
           Pick({"", "0", "01", "1048576", "1048577", "12345678", " "}) +
           (Chance(2) ? std::to_string(row) : "");
  }

  std::string Value(const std::string& type) {
    if (type == "s") return Pick({"0", "1", "2", "3", " 1 "});
    if (type == "str") return Pick({"text", " a b ", "", "x\ty", "\xc3\xa9"});
    if (type == "b") return Pick({"1", "0", "true", "2"});
    if (type == "e") return Pick({"#DIV/0!", "#N/A", "#NUM"});
    switch (Odd(1) ? Below(9) : 5 + Below(4)) {
      case 0:
        return std::to_string(int(Below(2000000)) - 1000000);
      case 1:
        return std::to_string(Below(100000) * 0.001);
      case 2:
        return Pick({"1.5E-3", "1e999", "1e-999", "-0", "0.009000000000000001", "1.", ".5"});
      case 3:
        return Pick({" 42 ", "+7", "-+7", "\t1.25\n", "12345678901234567890", "9007199254740993"});
      case 4:
        return Pick({"nan", "inf", "0x10", "1,5", "", "4 2"});
      default: {
        char text[40];
        const double v = std::ldexp(double(Below(1u << 30)), int(Below(60)) - 40);
        auto [end, ec] = std::to_chars(text, text + sizeof text, Chance(2) ? -v : v);
        return std::string(text, end);
      }
    }
  }

  std::string Cell(uint32_t row, uint32_t col) {
    std::string type =
        Odd(2) ? Pick({"", "n", "s", "str", "b", "e", "inlineStr", "x"}) : Pick({"", "n"});
    std::string xml = "<c";
    if (!Chance(6)) xml += " r=\"" + Reference(row, col) + "\"";
    if (Chance(4)) xml += Pick({" s=\"1\"", " s=\"12\"", " s='2'", " s=\"a&amp;b\""});
    if (!type.empty()) xml += " t=\"" + type + "\"";
    if (Odd(15)) {
      xml += Pick({" cm=\"1\"", " r=\"B2\"", " t=\"n\"", " xml:space=\"x\"", " x:r=\"A1\"",
                   "  s=\"1\"", " s =\"1\"", " s=\"1\"\t", " vm=\"\""});
    }
    switch (Odd(1) ? Below(14) : 2) {
      case 0:
        return xml + Pick({"/>", " />", "></c>", ">\n</c>"});
      case 1:
        return xml + Pick({"><v/></c>", "><v></v></c>", "><v x=\"1\">1</v></c>", "><v>1</v ></c>",
                           "><v>1</v></c >", "> <v>1</v></c>", "><v>1</v> </c>",
                           "><f>1</f><v>2</v></c>", "><v>1</v><v>2</v></c>", "><v>1</c>"});
      default:
        return xml + "><v>" + Value(type) + "</v></c>";
    }
  }

  bool Odd(uint32_t oneIn) { return Chance(oneIn * odd_); }

  uint32_t odd_;
};

TEST(SheetBodyScanner, ScansAsItFirstDidHoweverThePiecesAreCut) {
  int finished = 0;
  for (uint32_t seed = 1; seed <= 1500; ++seed) {
    PlainSheetMaker maker(seed, seed % 2 ? 1 : 12);
    const std::string data = maker.Data(int(seed % 25));
    std::mt19937 random(seed);
    for (int cutting = 0; cutting < 4; ++cutting) {
      std::vector<size_t> cuts;
      // Whole, in pieces of any size, in pieces of one to three bytes.
      const size_t most = cutting == 0 ? 0 : cutting == 3 ? 3 : data.size() / 2 + 1;
      for (size_t at = 0; most && at < data.size();) {
        at += 1 + std::uniform_int_distribution<size_t>(0, most - 1)(random);
        if (at < data.size()) cuts.push_back(at);
      }
      const std::string old = ScanInPieces<SheetBodyScannerReference>(data, cuts);
      ASSERT_EQ(ScanInPieces<SheetBodyScanner>(data, cuts), old) << data;
      if (!old.starts_with("gave up")) ++finished;
    }
  }
  // Most sheets hold something the scanner gives up on; enough finish to
  // compare their cells.
  EXPECT_GT(finished, 400);
}

// The edges of the plainest form: what it reads is what from_chars reads.
TEST(ReadPlainDecimal, ReadsWhatFromCharsReadsToTheBit) {
  const char* const read[] = {"0",
                              "-0",
                              "1.",
                              "1048.573",
                              "0.009000000000000001",
                              "9007199254740992",
                              "900719925474099.2",
                              "0.000000000000000001",
                              "9007199254.740992",
                              "-0.000000000000000000"};
  for (const char* text : read) {
    double fast = 0, general = 0;
    ASSERT_TRUE(ReadPlainDecimal(text, fast)) << text;
    const auto [end, ec] = std::from_chars(text, text + std::strlen(text), general);
    ASSERT_TRUE(ec == std::errc() && *end == '\0') << text;
    EXPECT_EQ(std::bit_cast<uint64_t>(fast), std::bit_cast<uint64_t>(general)) << text;
  }
  const char* const left[] = {"",
                              "-",
                              "+1",
                              " 1",
                              "1 ",
                              ".5",
                              "1e5",
                              "1.2.3",
                              "1,5",
                              "0x1",
                              "--1",
                              "12345678901234567890",
                              "9007199254740993",
                              "0.00000000000000000000001",
                              "1.0000000000000000000",
                              "nan"};
  for (const char* text : left) {
    double out = 42;
    EXPECT_FALSE(ReadPlainDecimal(text, out)) << text;
    EXPECT_EQ(out, 42) << text;
  }
}

TEST(ReadPlainDecimal, ReadsWhatFromCharsReadsOnRandomDecimals) {
  std::mt19937_64 random(5);
  int taken = 0;
  for (int i = 0; i < 300000; ++i) {
    std::string text = random() % 4 == 0 ? "-" : "";
    const int whole = int(random() % 21), fraction = int(random() % 25);
    for (int d = 0; d < whole; ++d)
      text += char('0' + random() % (d == 0 && random() % 2 ? 1 : 10));
    if (fraction || random() % 4 == 0) text += '.';
    for (int d = 0; d < fraction; ++d) text += char('0' + random() % 10);
    double fast = 0, general = 0;
    if (!ReadPlainDecimal(text, fast)) continue;
    ++taken;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), general);
    ASSERT_TRUE(ec == std::errc() && end == text.data() + text.size()) << text;
    ASSERT_EQ(std::bit_cast<uint64_t>(fast), std::bit_cast<uint64_t>(general)) << text;
  }
  EXPECT_GT(taken, 50000);
}

// The plainest decimal as it was read before its runs of digits were
// measured at one look: digit by digit, kept as the oracle of the look.
bool ReadPlainDecimalByDigits(const char*& p, const char* end, double& out) {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* q = p;
  const bool negative = q < end && *q == '-';
  if (negative) ++q;
  const char* first = q;
  uint64_t digits = 0;
  for (; q < end && static_cast<unsigned char>(*q - '0') < 10; ++q) {
    digits = digits * 10 + uint64_t(*q - '0');
  }
  size_t count = size_t(q - first);
  if (count == 0 || count > 19) return false;
  size_t fraction = 0;
  if (q < end && *q == '.') {
    const char* after = ++q;
    for (; q < end && static_cast<unsigned char>(*q - '0') < 10 && q - after < 20; ++q) {
      digits = digits * 10 + uint64_t(*q - '0');
    }
    fraction = size_t(q - after);
    count += fraction;
  }
  if (count > 19 || fraction > 22 || digits > (uint64_t(1) << 53)) return false;
  const double value = double(digits) / kPowers[fraction];
  out = negative ? -value : value;
  p = q;
  return true;
}

// With the bytes after it that the look needs, a decimal and whatever
// follows it read as digit by digit: taken or refused alike, to the same
// bits, ending at the same byte.
TEST(ReadPlainDecimal, TheLookReadsWhatTheDigitsRead) {
  std::mt19937_64 random(11);
  const std::string tails[] = {"</v></c>", ".5</v>", "..", "-1", "e5", " 7", "", "x"};
  int taken = 0;
  for (int i = 0; i < 400000; ++i) {
    std::string text = random() % 4 == 0 ? "-" : "";
    const int whole = int(random() % 34), fraction = int(random() % 34);
    for (int d = 0; d < whole; ++d) text += char('0' + random() % (random() % 3 ? 10 : 1));
    if (fraction || random() % 4 == 0) text += '.';
    for (int d = 0; d < fraction; ++d) text += char('0' + random() % 10);
    text += tails[random() % std::size(tails)];
    const size_t readable = text.size();
    text += std::string(64 + random() % 8, random() % 2 ? '9' : '<');
    for (const size_t end : {text.size(), readable}) {
      const char *look = text.data(), *digits = text.data();
      double byLook = 1, byDigits = 1;
      const bool lookTook = corvan::automation::ReadPlainDecimalAt(look, text.data() + end, byLook);
      const bool digitsTook = ReadPlainDecimalByDigits(digits, text.data() + end, byDigits);
      ASSERT_EQ(lookTook, digitsTook) << text.substr(0, end);
      ASSERT_EQ(look, digits) << text.substr(0, end);
      ASSERT_EQ(std::bit_cast<uint64_t>(byLook), std::bit_cast<uint64_t>(byDigits))
          << text.substr(0, end);
      taken += lookTook;
    }
  }
  EXPECT_GT(taken, 50000);
}

}  // namespace
