// Workbooks whose records claim sizes they do not have: string tables of
// 2^31 strings, cell spans past the last column, strings continued over
// records that are not there, sheets at offsets past the end, and compound
// file directories that lie.  Each goes through the open command with the
// built-in workbook server, as the window opens a workbook, and must load
// what is really there or end as a damaged file does (the data format
// message, exit code 0), without a crash or memory taken on the file's word.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/RecordingHost.h"
#include "BiffBuilder.h"
#include "CompoundBuilder.h"
#include "ExcelWorkbookReader.h"
#include "HostileFiles.h"
#include "OpenCommand.h"
#include "Texts.h"

namespace {

using namespace corvan::testing::biff;
using corvan::automation::AutoRef;
using corvan::automation::Variant;
using corvan::testing::HostileCase;
using corvan::testing::HostileFileTest;
using corvan::testing::Outcome;
using corvan::testing::ProcessEnded;
using corvan::testing::RecordingHost;
namespace fs = std::filesystem;

// An OLE2 compound file holding stream as its "Workbook" stream.
Bytes CompoundFile(const Bytes& stream) {
  return corvan::testing::CompoundFile({{"Workbook", stream}});
}

// The byte offset of the directory entry named "Workbook" in a compound file.
size_t WorkbookEntry(const Bytes& file) {
  const Bytes name = {'W', 0, 'o', 0, 'r', 0, 'k', 0, 'b', 0, 'o', 0, 'o', 0, 'k', 0, 0, 0};
  const auto at = std::search(file.begin(), file.end(), name.begin(), name.end());
  return size_t(at - file.begin());
}

uint32_t U32Of(const Bytes& bytes, size_t at) {
  return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
         uint32_t(bytes[at + 3]) << 24;
}

void PutU32(Bytes& bytes, size_t at, uint32_t v) {
  const Bytes b = U32(v);
  std::copy(b.begin(), b.end(), bytes.begin() + ptrdiff_t(at));
}

// Rows 0 to rows - 1 of columns 0 and 1 hold r and 2r.
std::vector<Rec> Rows(uint16_t rows) {
  std::vector<Rec> cells;
  for (uint16_t r = 0; r < rows; ++r) {
    cells.push_back(Number(r, 0, r));
    cells.push_back(Number(r, 1, 2.0 * r));
  }
  return cells;
}

std::vector<Rec> With(std::vector<Rec> cells, const std::vector<Rec>& more) {
  cells.insert(cells.end(), more.begin(), more.end());
  return cells;
}

// A MULRK of count RK integers k, from column first of row.
Rec MulRk(uint16_t row, uint16_t first, uint32_t count, uint16_t lastColumnField) {
  Bytes data = Cat({U16(row), U16(first)});
  for (uint32_t k = 0; k < count; ++k) data = Cat({data, U16(15), U32((k << 2) | 2)});
  return {0x00BD, Cat({data, U16(lastColumnField)})};
}

Rec Continue(Bytes data) { return {0x003C, std::move(data)}; }

std::vector<HostileCase> Cases() {
  const Bytes good = Workbook({}, {Rows(3)});
  // The first BOUNDSHEET's offset, after the globals BOF (4 + 16 bytes) and
  // its own header.
  const size_t sheetOffset = 24;
  auto withSheetAt = [&](uint32_t offset) {
    Bytes stream = good;
    PutU32(stream, sheetOffset, offset);
    return stream;
  };
  Bytes pastTheEnd = good;  // the sheet's EOF claims 65535 bytes of data
  pastTheEnd[pastTheEnd.size() - 2] = 0xFF;
  pastTheEnd[pastTheEnd.size() - 1] = 0xFF;

  const Rec hugeSst{0x00FC, Cat({U32(0x80000000u), U32(0x80000000u), U16(1), {0}, Text8("7")})};
  const Rec dimensions{0x0200, Cat({U32(0), U32(0xFFFFFFFFu), U16(0), U16(0xFFFF), U16(0)})};
  // A string table whose one string claims 65535 characters, continued one
  // character at a time for a thousand records.
  std::vector<Rec> longSst{{0x00FC, Cat({U32(1), U32(1), U16(0xFFFF), {0}, Text8("a")})}};
  for (int i = 0; i < 1000; ++i) longSst.push_back(Continue({0, 'b'}));
  // A string table whose one string claims 65535 formatting runs and 4 GB
  // of phonetic data after its text.
  const Rec richSst{
      0x00FC, Cat({U32(1), U32(1), U16(1), {0x0C}, U16(0xFFFF), U32(0xFFFFFFFFu), Text8("a")})};
  // A LABEL in column 5 claiming 65535 characters, continued a little.
  std::vector<Rec> longLabel{
      {0x0204, Cat({U16(0), U16(5), U16(15), U16(0xFFFF), {0}, Text8("ab")})}};
  for (int i = 0; i < 100; ++i) longLabel.push_back(Continue({0, 'c'}));

  const Bytes goodFile = CompoundFile(good);
  Bytes hugeStream = goodFile;  // the directory claims a 2 GB stream
  PutU32(hugeStream, WorkbookEntry(hugeStream) + 120, 0x80000000u);
  Bytes hugeFat = goodFile;  // the header claims 2^32 - 1 FAT sectors
  PutU32(hugeFat, 0x2C, 0xFFFFFFFFu);
  // Sector chains that lead back to where they started: the directory's in
  // the FAT, the workbook stream's in the mini FAT.
  Bytes loopingDirectory = goodFile;
  const uint32_t fatSector = U32Of(goodFile, 0x4C);
  const uint32_t directorySector = U32Of(goodFile, 0x30);
  PutU32(loopingDirectory, 512 + 512 * fatSector + 4 * directorySector, directorySector);
  Bytes loopingStream = goodFile;
  const uint32_t miniFatSector = U32Of(goodFile, 0x3C);
  const uint32_t streamStart = U32Of(goodFile, WorkbookEntry(goodFile) + 116);
  PutU32(loopingStream, 512 + 512 * miniFatSector + 4 * streamStart, streamStart);

  return {
      {"a well-formed workbook", goodFile, Outcome::kLoads, 3},
      {"a string table claiming 2^31 strings", CompoundFile(Workbook({hugeSst}, {Rows(3)})),
       Outcome::kLoads, 3},
      {"a DIMENSIONS claiming 2^32 rows", CompoundFile(Workbook({}, {With({dimensions}, Rows(3))})),
       Outcome::kLoads, 3},
      {"a MULRK whose last-column field claims the whole row",
       CompoundFile(Workbook({}, {With(Rows(3), {MulRk(3, 0, 2, 0xFFFF)})})), Outcome::kLoads, 4},
      {"a MULRK of 1300 cells from the last column on",
       CompoundFile(Workbook({}, {With(Rows(3), {MulRk(3, 0xFFFF, 1300, 0)})})), Outcome::kLoads,
       4},
      {"a MULRK in the last row of the sheet",
       CompoundFile(Workbook({}, {With(Rows(3), {MulRk(0xFFFF, 0, 2, 1)})})), Outcome::kLoads,
       65536},
      {"a string continued far short of its length", CompoundFile(Workbook(longSst, {Rows(3)})),
       Outcome::kDamaged},
      {"a string claiming 4 GB of phonetic data", CompoundFile(Workbook({richSst}, {Rows(3)})),
       Outcome::kDamaged},
      {"a LABEL continued far short of its length",
       CompoundFile(Workbook({}, {With(Rows(3), longLabel)})), Outcome::kDamaged},
      {"a record running 65535 bytes past the end", CompoundFile(pastTheEnd), Outcome::kDamaged},
      {"a sheet offset past the end", CompoundFile(withSheetAt(0xFFFFFFFFu)), Outcome::kDamaged},
      {"a sheet offset at the workbook globals", CompoundFile(withSheetAt(0)), Outcome::kDamaged},
      {"a sheet offset inside a record", CompoundFile(withSheetAt(1)), Outcome::kDamaged},
      {"an active sheet 65535", CompoundFile(Workbook({}, {Rows(3)}, 0xFFFF)), Outcome::kDamaged},
      {"a directory claiming a 2 GB stream", hugeStream, Outcome::kDamaged},
      {"a header claiming 2^32 - 1 FAT sectors", hugeFat, Outcome::kDamaged},
      // The chain is followed until a sector comes round again, and the one
      // real directory sector holds every entry.
      {"a directory chain that loops", loopingDirectory, Outcome::kLoads, 3},
      {"a workbook stream chain that loops", loopingStream, Outcome::kDamaged},
  };
}

class HostileWorkbook : public HostileFileTest {};

TEST_F(HostileWorkbook, LoadsWhatIsThereOrEndsAsADamagedFile) {
  ExpectEach(Cases(), "hostile.xls", 0);
}

// Inputs on which the fuzz target once failed, each read as a file through
// the open command: whatever they hold, they load, are too short or end as a
// damaged file, all with exit code 0.
TEST_F(HostileWorkbook, FuzzRegressionsEndAsAnyFileMay) {
  corvan::automation::BuiltinServerFactory factory;
  corvan::automation::ExcelWorkbookReader reader(factory, corvan::automation::NumberSeparators{});
  const fs::path regressions = fs::path(CORVAN_XLS_FIXTURES) / "../../fuzz/workbook/regressions";
  int count = 0;
  for (const auto& entry : fs::directory_iterator(regressions)) {
    SCOPED_TRACE(entry.path().filename().string());
    ++count;
    const fs::path path = dir_ / "regression.xls";
    fs::copy_file(entry.path(), path, fs::copy_options::overwrite_existing);
    corvan::WindowState state;
    RecordingHost host;
    try {
      corvan::OpenChosenFile(state, host, &reader, path.string());
      EXPECT_GE(state.NumPoints, 3);
    } catch (const ProcessEnded& end) {
      EXPECT_EQ(end.code, 0);
      ASSERT_EQ(host.shown.size(), 2u);
      EXPECT_TRUE(host.shown[0] == std::string("error:") + corvan::texts::kDataFormatError ||
                  host.shown[0] == std::string("error:") + corvan::texts::kTooFewPoints);
    }
    fs::current_path(folder_);
  }
  EXPECT_GT(count, 0);
}

// A used range of 65536 rows and 66835 columns holds more cells than a
// 32-bit count can say: counting them fails as the call of a spreadsheet
// server does, while its row count, all the reader asks, stays exact.
TEST_F(HostileWorkbook, AUsedRangeTooLargeToCountFailsToCountItsCells) {
  const fs::path path = Write(
      CompoundFile(Workbook({}, {With(Rows(3), {MulRk(0xFFFF, 0xFFFF, 1300, 0)})})), "wide.xls");

  corvan::automation::BuiltinServerFactory factory;
  AutoRef app(factory.CreateObject("Excel.Application"));
  AutoRef(app.Get("Workbooks")).Method("Open", {path.string()});
  AutoRef sheet(AutoRef(app.Get("ActiveWorkBook")).Get("ActiveSheet"));
  AutoRef used(sheet.Get("UsedRange"));
  EXPECT_EQ(AutoRef(used.Get("Rows")).Get("Count"), Variant(int32_t(65536)));
  EXPECT_THROW(used.Get("Count"), corvan::automation::AutomationError);
}

}  // namespace
