// The workbook stream parser on streams built record by record: each record
// kind, the used range, and damaged or hostile streams, which must fail with
// WorkbookFileError and nothing worse.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BiffBuilder.h"
#include "BiffStream.h"

namespace {

using namespace corvan::testing::biff;
using corvan::automation::ErrorCode;
using corvan::automation::ParseWorkbookStream;
using corvan::automation::Variant;
using corvan::automation::WorkbookContents;
using corvan::automation::WorkbookFileError;

WorkbookContents Parse(const Bytes& stream) { return ParseWorkbookStream(stream); }

TEST(BiffStream, UsedRowsComeFromCellRecordsNotFromDimensions) {
  const Rec dimensions{0x0200, Cat({U32(0), U32(100), U16(0), U16(5), U16(0)})};
  const auto c = Parse(Workbook({}, {{dimensions, Number(4, 0, 1), Number(2, 1, 2)}}));
  // FirstUsedRow counts from 1 while records and ValueAt count from 0. The cells lie in rows 4 and
  // 2, so the range is rows 2 to 4, which starts at 3 and spans 3, whatever the order of the
  // records.
  EXPECT_EQ(c.activeSheet.FirstUsedRow(), 3u);
  EXPECT_EQ(c.activeSheet.UsedRowCount(), 3u);
}

TEST(BiffStream, FormattedEmptyCellsWidenTheUsedRange) {
  const Rec blank{0x0201, Cat({U16(1), U16(0), U16(15)})};
  // One record for three empty cells of row 9, columns 2 to 4. The last column comes after the
  // three formats.
  const Rec mulBlank{0x00BE, Cat({U16(9), U16(2), U16(15), U16(15), U16(15), U16(4)})};
  const auto c = Parse(Workbook({}, {{blank, Number(5, 0, 1), mulBlank}}));
  EXPECT_EQ(c.activeSheet.FirstUsedRow(), 2u);
  // Rows 1 to 9, both ends set by cells that hold only a format.
  EXPECT_EQ(c.activeSheet.UsedRowCount(), 9u);
  EXPECT_EQ(c.activeSheet.UsedColumnCount(), 5u);  // columns 1 to 5
  EXPECT_TRUE(c.activeSheet.ValueAt(9, 3).IsEmpty());
}

TEST(BiffStream, AnEmptySheetUsesItsFirstCell) {
  const auto c = Parse(Workbook({}, {{}}));
  EXPECT_EQ(c.activeSheet.FirstUsedRow(), 1u);
  EXPECT_EQ(c.activeSheet.UsedRowCount(), 1u);
}

TEST(BiffStream, ReadsEachCellRecordKind) {
  // Packed cells of row 3: column 1 holds 7 as an integer, column 2 holds 1234 divided by 100.
  const Rec mulRk{0x00BD, Cat({U16(3), U16(1), U16(15), U32((7u << 2) | 2), U16(15),
                               U32((1234u << 2) | 3), U16(3)})};
  const Rec label{0x0204, Cat({U16(4), U16(0), U16(15), U16(3), {0}, Text8("4.5")})};
  const Rec stringResult{0x0207, Cat({U16(2), {0}, Text8("42")})};
  // Order matters around the text formula: the STRING record carries no row or column, so its text
  // belongs to the FORMULA before it, even with another record between them.
  const std::vector<Rec> cells = {
      Number(0, 0, 0.25),
      Rk(0, 1, (uint32_t(-5) << 2) | 2),  // integer
      Rk(1, 0, (1234u << 2) | 3),         // integer / 100
      Rk(1, 1, 0x3FF80000u),              // high bits of 1.5
      Rk(2, 0, 0x3FF80000u | 1),          // 1.5 / 100
      mulRk,
      label,
      {0x0205, Cat({U16(5), U16(0), U16(15), {1, 0}})},     // TRUE
      {0x0205, Cat({U16(5), U16(1), U16(15), {0x07, 1}})},  // #DIV/0!
      Formula(6, 0, F64(6.5)),
      Formula(6, 1, SpecialResult(0, 0)),
      {0x04BC, Bytes(8, 0)},  // a shared formula between FORMULA and STRING
      stringResult,
      Formula(7, 0, SpecialResult(1, 1)),
      Formula(7, 1, SpecialResult(2, 0x2A)),
      Formula(8, 0, SpecialResult(3, 0)),
  };
  const auto c = Parse(Workbook({}, {cells}));
  const auto& s = c.activeSheet;
  EXPECT_EQ(s.ValueAt(0, 0), Variant(0.25));
  // The integer is signed: -5 is stored as 0xFFFFFFEE, and only a shift that keeps the sign gives
  // -5 back.
  EXPECT_EQ(s.ValueAt(0, 1), Variant(-5.0));
  EXPECT_EQ(s.ValueAt(1, 0), Variant(12.34));
  // With both low bits clear, the value is the upper half of a double whose lower half is zero.
  EXPECT_EQ(s.ValueAt(1, 1), Variant(1.5));
  EXPECT_EQ(s.ValueAt(2, 0), Variant(0.015));
  EXPECT_EQ(s.ValueAt(3, 1), Variant(7.0));
  EXPECT_EQ(s.ValueAt(3, 2), Variant(12.34));
  // Text that looks like a number stays text here.
  EXPECT_EQ(s.ValueAt(4, 0), Variant("4.5"));
  EXPECT_EQ(s.ValueAt(5, 0), Variant(true));
  // The error code is 0x800A0000 plus 2000 plus the byte in the file: 7 gives 2007, or 0x7D7, and
  // 0x2A below gives 2042, or 0x7FA.
  EXPECT_EQ(s.ValueAt(5, 1), Variant(ErrorCode{0x800A07D7}));
  EXPECT_EQ(s.ValueAt(6, 0), Variant(6.5));
  EXPECT_EQ(s.ValueAt(6, 1), Variant("42"));
  EXPECT_EQ(s.ValueAt(7, 0), Variant(true));
  EXPECT_EQ(s.ValueAt(7, 1), Variant(ErrorCode{0x800A07FA}));
  // A formula with an empty text result gives an empty string, unlike the cell with no record
  // below, which is empty.
  EXPECT_EQ(s.ValueAt(8, 0), Variant(""));
  EXPECT_TRUE(s.ValueAt(0, 2).IsEmpty());
}

TEST(BiffStream, SharedStringsRunOnAcrossContinueRecordsAndChangeWidth) {
  // "ab" in one-byte characters, then after the seam "中文" in two-byte ones.
  const Rec sst{0x00FC, Cat({U32(3), U32(2), U16(3), {0}, Text8("abc"), U16(4), {0}, Text8("ab")})};
  // The first byte is a new option byte, not a character: 1 switches to two bytes each. The
  // declared length of 4 counts characters across the seam, two narrow and two wide.
  const Rec more{0x003C, Cat({{1}, {0x2D, 0x4E, 0x87, 0x65}})};
  const auto c = Parse(Workbook({sst, more}, {{LabelSst(0, 0, 1), LabelSst(1, 0, 0)}}));
  EXPECT_EQ(c.activeSheet.ValueAt(0, 0), Variant("ab中文"));
  EXPECT_EQ(c.activeSheet.ValueAt(1, 0), Variant("abc"));
}

TEST(BiffStream, AStringWhoseCharactersAllLieAfterTheSeamStartsThereWithAnOptionByte) {
  // Declares two narrow characters but holds none, so the width must come from the option byte of
  // the next record.
  const Rec sst{0x00FC, Cat({U32(1), U32(1), U16(2), {0}})};
  const Rec more{0x003C, Cat({{1}, {0x2D, 0x4E, 0x87, 0x65}})};
  const auto c = Parse(Workbook({sst, more}, {{LabelSst(0, 0, 0)}}));
  EXPECT_EQ(c.activeSheet.ValueAt(0, 0), Variant("中文"));
}

TEST(BiffStream, Biff5TextIsDecodedFromTheWorkbookCodePage) {
  // In this older form the text follows its length directly, with no option byte between them as
  // in the BIFF8 label above.
  auto label = [](uint16_t row, Bytes text) {
    return Rec{0x0204, Cat({U16(row), U16(0), U16(15), U16(uint32_t(text.size())), text})};
  };
  const Rec gbk{0x0042, U16(936)};
  const auto chinese =
      Parse(Workbook({gbk}, {{label(0, {0xCA, 0xFD, 0xBE, 0xDD})}}, 0, 0x0010, 0x0500));
  EXPECT_EQ(chinese.activeSheet.ValueAt(0, 0), Variant("数据"));
  const Rec western{0x0042, U16(1252)};
  const auto euro = Parse(Workbook({western}, {{label(0, {0x80, '5'})}}, 0, 0x0010, 0x0500));
  EXPECT_EQ(euro.activeSheet.ValueAt(0, 0), Variant("€5"));
}

TEST(BiffStream, TheActiveSheetIsTheOneWindow1Names) {
  // The index counts from 0, so 1 selects the second sheet.
  const auto c = Parse(Workbook({}, {{Number(0, 0, 1)}, {Number(0, 0, 2)}}, 1));
  EXPECT_TRUE(c.activeIsWorksheet);
  EXPECT_EQ(c.activeSheet.ValueAt(0, 0), Variant(2.0));
}

TEST(BiffStream, CellsOfAnEmbeddedChartAreNotCellsOfTheSheet) {
  // The inner BOF and EOF must be matched as a pair. Stopping at the inner EOF would lose row 3
  // and leave one row, while counting the chart's cell would stretch the range to row 50.
  const auto c = Parse(
      Workbook({}, {{Number(1, 0, 1), Bof(0x0020), Number(50, 0, 9), Eof(), Number(3, 0, 2)}}));
  EXPECT_EQ(c.activeSheet.UsedRowCount(), 3u);
  EXPECT_TRUE(c.activeSheet.ValueAt(50, 0).IsEmpty());
}

TEST(BiffStream, AChartSheetInTheActivePlaceIsNoWorksheet) {
  EXPECT_FALSE(Parse(Workbook({}, {{}}, 0, 0x0020)).activeIsWorksheet);
}

TEST(BiffStream, AHugeStringCountAllocatesOnlyWhatIsThere) {
  // Both counts claim about four billion strings, but the record ends after one. The count is not
  // an error in itself, so the string that is there must still be readable.
  const Rec sst{0x00FC, Cat({U32(0xFFFFFFFF), U32(0xFFFFFFFF), U16(1), {0}, Text8("7")})};
  const auto c = Parse(Workbook({sst}, {{LabelSst(0, 0, 0)}}));
  EXPECT_EQ(c.activeSheet.ValueAt(0, 0), Variant("7"));
  EXPECT_EQ(c.activeSheet.SharedStringCount(), 1u);
}

struct DamagedCase {
  const char* why;
  Bytes stream;
};

TEST(BiffStream, DamagedStreamsFailAsUnreadableWorkbooks) {
  const Bytes good = Workbook({}, {{Number(0, 0, 1)}});
  // The damaged streams below are mostly edits of this one, so it must parse, or they could fail
  // for some other reason.
  ASSERT_NO_THROW(Parse(good));
  Bytes biff4 = good;
  // Bytes 4 and 5 hold the version low byte first, so 0x0600 becomes 0x0400.
  biff4[5] = 0x04;  // the version in the first BOF
  Bytes cut = good;
  cut.pop_back();
  Bytes noSheetEof = good;
  // Removes the whole final EOF record, so the stream ends cleanly between two records, unlike
  // cut, which ends inside one.
  noSheetEof.resize(good.size() - 4);
  Bytes farSheet = good;
  // The BOUNDSHEET's offset (after the globals BOF of 4 + 16 bytes, and its
  // own 4-byte header) pointed past the end.
  farSheet[24] = 0xFF;
  // The offset was 59 and becomes 65535, in a stream of 101 bytes.
  farSheet[25] = 0xFF;
  const Rec filePass{0x002F, Cat({U16(1), Bytes(52, 0)})};
  // Claims 60000 characters and holds two. Unlike a string count that is too large, a string
  // length that runs past the data must fail.
  const Rec shortSst{0x00FC, Cat({U32(1), U32(1), U16(60000), {0}, Text8("12")})};
  const DamagedCase cases[] = {
      {"empty", {}},
      {"a header only", Bytes(good.begin(), good.begin() + 10)},
      {"not a BOF first", Cat({U16(0x0203), U16(0)})},
      {"BIFF4", biff4},
      {"password-protected", Workbook({filePass}, {{Number(0, 0, 1)}})},
      {"the last record cut short", cut},
      {"the sheet has no EOF", noSheetEof},
      {"the sheet lies past the end", farSheet},
      {"no sheets", Workbook({}, {})},
      {"the active sheet does not exist", Workbook({}, {{}}, 3)},
      {"a shared string index out of range", Workbook({}, {{LabelSst(0, 0, 0)}})},
      {"a shared string longer than its bytes", Workbook({shortSst}, {{}})},
      {"a short NUMBER record", Workbook({}, {{{0x0203, Bytes(10, 0)}}})},
  };
  for (const DamagedCase& c : cases) {
    // An exception of another type fails the check too, and the loop still goes on to the
    // remaining cases.
    EXPECT_THROW(Parse(c.stream), WorkbookFileError) << c.why;
  }
}

}  // namespace
