// The built-in server's sheet answers CellValue as Cells(row, column).Value
// answers, and the workbook reader, which takes that road when a server
// offers it, ends exactly as it does through the calls: on every fixture
// workbook and on random sheets of every kind of cell, the same points to
// the bit, the same boxes, the same error with the same message from the
// same cell.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

#include "../support/RecordingHost.h"
#include "ExcelWorkbookReader.h"
#include "ServerFactory.h"
#include "XlsxBuilder.h"

namespace {

using corvan::WindowState;
using corvan::automation::AutomationFactory;
using corvan::automation::AutomationObject;
using corvan::automation::AutoRef;
using corvan::automation::BuiltinServerFactory;
using corvan::automation::CallKind;
using corvan::automation::CellSource;
using corvan::automation::ExcelWorkbookReader;
using corvan::automation::NumberSeparators;
using corvan::automation::Variant;
using corvan::testing::ProcessEnded;
using corvan::testing::RecordingHost;
using namespace corvan::testing::xlsx;
namespace fs = std::filesystem;

// An object of the built-in server seen through the calls alone: every
// call goes through, every object an answer holds is wrapped alike, and
// DirectCells is the default's null.
class CallsOnly : public AutomationObject {
 public:
  explicit CallsOnly(std::shared_ptr<AutomationObject> inner) : inner_(std::move(inner)) {}

  Variant Invoke(std::string_view member, CallKind kind,
                 const std::vector<Variant>& args) override {
    Variant answer = inner_->Invoke(member, kind, args);
    if (auto object = answer.AsObject()) return Variant(std::make_shared<CallsOnly>(object));
    return answer;
  }

 private:
  std::shared_ptr<AutomationObject> inner_;
};

class CallsOnlyFactory : public AutomationFactory {
 public:
  std::shared_ptr<AutomationObject> CreateObject(const std::string& progId) override {
    return std::make_shared<CallsOnly>(builtin_.CreateObject(progId));
  }

 private:
  BuiltinServerFactory builtin_;
};

// All a run of the reader leaves to be seen: how it ended (the message
// names the value that failed), the boxes, and the points bit for bit.
std::string Outcome(AutomationFactory& factory, const std::string& path) {
  RecordingHost host;
  ExcelWorkbookReader reader(factory, NumberSeparators{});
  WindowState state;
  std::string said;
  try {
    reader.ReadExcelData(state, host, path);
    said = "returned";
  } catch (const ProcessEnded& end) {
    said = "ended " + std::to_string(end.code);
  } catch (const std::exception& e) {
    said = std::string("threw ") + typeid(e).name() + ": " + e.what();
  }
  const bool returned = said == "returned";
  for (const std::string& box : host.shown) said += "\n" + box;
  said += "\npoints " + std::to_string(state.NumPoints);
  // After a failure the columns hold what memory held: only a whole read
  // has points to compare.
  if (returned) {
    for (int32_t i = 0; i < state.Data->Size(); ++i) {
      said += " " + std::to_string(std::bit_cast<uint32_t>(state.Data->X()[i])) + "," +
              std::to_string(std::bit_cast<uint32_t>(state.Data->Y()[i]));
    }
  }
  return said;
}

// The outcome, the same both ways.
std::string ExpectSameOutcome(const std::string& path) {
  SCOPED_TRACE(path);
  BuiltinServerFactory direct;
  CallsOnlyFactory calls;
  const std::string outcome = Outcome(direct, path);
  EXPECT_EQ(outcome, Outcome(calls, path));
  return outcome;
}

fs::path WriteFile(const std::string& name, const Bytes& bytes) {
  const fs::path path = fs::temp_directory_path() / name;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

// What a call gives, as text: the answer or the error's message.
template <typename F>
std::string Answer(F&& f) {
  try {
    return corvan::automation::Describe(f());
  } catch (const std::exception& e) {
    return std::string("error: ") + e.what();
  }
}

struct OpenBook {
  BuiltinServerFactory factory;
  AutoRef app{factory.CreateObject("Excel.Application")};
  AutoRef book;
  AutoRef sheet;

  explicit OpenBook(const std::string& path) {
    AutoRef(app.Get("Workbooks")).Method("Open", {path});
    book = AutoRef(app.Get("ActiveWorkBook"));
    sheet = AutoRef(book.Get("ActiveSheet"));
  }

  void ExpectCellValueAsTheCalls(int32_t row, int32_t col) const {
    CellSource* cells = sheet.DirectCells();
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(Answer([&] { return cells->CellValue(row, col); }), Answer([&] {
                return AutoRef(sheet.Get("Cells", {row, col})).Get("Value");
              }))
        << row << "," << col;
  }
};

// The places Cells refuses, the edges of both formats' sheets, and cells
// of every kind.
TEST(DirectCells, AnswerAsCellsValueInsideAndOutsideTheSheet) {
  const std::vector<int32_t> rows = {-1, 0, 1, 2, 3, 4, 5, 6, 9, 65536, 65537, 1048576, 1048577};
  const std::vector<int32_t> cols = {-1, 0, 1, 2, 3, 256, 257, 16384, 16385};
  for (const std::string& path : {std::string(CORVAN_XLS_FIXTURES) + "/kinds-gnumeric.xls",
                                  std::string(CORVAN_XLS_FIXTURES) + "/text-number.xls",
                                  std::string(CORVAN_XLSX_FIXTURES) + "/kinds-calc.xlsx",
                                  std::string(CORVAN_XLSX_FIXTURES) + "/error-value.xlsx",
                                  std::string(CORVAN_XLSX_FIXTURES) + "/long-sst.xlsx"}) {
    SCOPED_TRACE(path);
    OpenBook open(path);
    for (const int32_t row : rows) {
      for (const int32_t col : cols) open.ExpectCellValueAsTheCalls(row, col);
    }
  }
}

TEST(DirectCells, FailAsTheCallsOnAClosedBookOrAQuitServerOrAChartSheet) {
  const std::string plain = std::string(CORVAN_XLS_FIXTURES) + "/plain.xls";
  {
    OpenBook open(plain);
    open.book.Method("Close");
    open.ExpectCellValueAsTheCalls(1, 1);
  }
  {
    OpenBook open(plain);
    open.app.MethodWithResult("Quit");
    open.ExpectCellValueAsTheCalls(1, 1);
  }
  std::vector<ZipEntry> entries = PackageEntries(SheetXml(NumberRows(3)));
  entries = Replace(
      entries, Stored("xl/_rels/workbook.xml.rels",
                      Relationships(Relationship("rId1", "chartsheet", "chartsheets/sheet1.xml"))));
  const fs::path chart = WriteFile("corvan_direct_cells_chart.xlsx", Zip(entries));
  {
    OpenBook open(chart.string());
    open.ExpectCellValueAsTheCalls(1, 1);
  }
  fs::remove(chart);
}

TEST(DirectCells, TheReaderEndsAsThroughTheCallsOnEveryFixture) {
  int files = 0;
  for (const char* folder : {CORVAN_XLS_FIXTURES, CORVAN_XLSX_FIXTURES}) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".xls" && ext != ".xlsx") continue;
      ExpectSameOutcome(entry.path().string());
      ++files;
    }
  }
  EXPECT_GT(files, 60);
  ExpectSameOutcome(std::string(CORVAN_XLSX_FIXTURES) + "/no-such-file.xlsx");
}

// Sheets of two columns whose cells are of every kind a cell converts
// from or fails on: numbers up to and past the single range, numbers as
// text, text, booleans, errors, shared strings, empty and missing cells,
// and rows that start below the top of the sheet.
std::string RandomCell(std::mt19937& random, int row, char col) {
  static const char* const kCells[] = {"<v>1.5</v>",
                                       "<v>-2.25E3</v>",
                                       "<v>3.4028235E38</v>",
                                       "<v>3.5E38</v>",
                                       "<v>1E-46</v>",
                                       "t=\"str\"><v> 4.25 </v>",
                                       "t=\"str\"><v>x</v>",
                                       "t=\"str\"><v>1e400</v>",
                                       "t=\"b\"><v>1</v>",
                                       "t=\"b\"><v>0</v>",
                                       "t=\"e\"><v>#N/A</v>",
                                       "t=\"s\"><v>0</v>",
                                       "t=\"s\"><v>1</v>",
                                       "/>",
                                       "missing"};
  const int pick = std::uniform_int_distribution<int>(0, 9)(random) == 0
                       ? std::uniform_int_distribution<int>(0, std::size(kCells) - 1)(random)
                       : std::uniform_int_distribution<int>(0, 1)(random);
  const std::string cell = kCells[pick];
  if (cell == "missing") return "";
  const std::string ref = std::string("<c r=\"") + col + std::to_string(row) + "\"";
  if (cell == "/>") return ref + "/>";
  if (cell[0] == '<') return ref + ">" + cell + "</c>";
  return ref + " " + cell + "</c>";
}

TEST(DirectCells, TheReaderEndsAsThroughTheCallsOnRandomSheets) {
  std::mt19937 random(11);
  const std::string strings = SharedStringsXml("<si><t>7.5</t></si><si><t>seven</t></si>");
  int loaded = 0;
  for (int sheet = 0; sheet < 150; ++sheet) {
    const int first = std::uniform_int_distribution<int>(1, 4)(random);
    const int rows = std::uniform_int_distribution<int>(1, 25)(random);
    std::string xml;
    for (int r = first; r < first + rows; ++r) {
      xml += "<row r=\"" + std::to_string(r) + "\">" + RandomCell(random, r, 'A') +
             RandomCell(random, r, 'B') + "</row>";
    }
    const fs::path path = WriteFile("corvan_direct_cells.xlsx", Package(SheetXml(xml), strings));
    SCOPED_TRACE(xml);
    if (ExpectSameOutcome(path.string()).starts_with("returned")) ++loaded;
    fs::remove(path);
  }
  // Most end on a cell that does not convert or on too few rows; enough
  // load whole to compare their points.
  EXPECT_GT(loaded, 30);
}

}  // namespace
