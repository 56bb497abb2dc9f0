// The workbook reader on real workbooks written by real spreadsheet writers
// (see tests/fixtures/xls/README.md and tests/fixtures/xlsx/README.md): what
// each one loads as, or how it fails.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "../support/RecordingHost.h"
#include "BiffStream.h"
#include "ExcelWorkbookReader.h"
#include "ServerFactory.h"
#include "Texts.h"

namespace {

using corvan::WindowState;
using corvan::automation::BuiltinServerFactory;
using corvan::automation::ExcelWorkbookReader;
using corvan::automation::NumberSeparators;
using corvan::automation::VariantConversionError;
using corvan::automation::WorkbookFileError;
using corvan::testing::ProcessEnded;
using corvan::testing::RecordingHost;
using Points = std::vector<std::pair<float, float>>;

// Runs ExcelWorkbookReader on workbook files from two folders and checks either the points it
// loads or the way it fails. Cases and XlsxCases build the lists, and the two instantiations at
// the end turn each entry into a test of its own. Each test makes a new factory, host, reader and
// window state, then branches on the expected outcome. The host records what the reader shows and
// turns the end of the process into a ProcessEnded exception, so that path can be tested too.
enum class Outcome {
  Loads,       // NumPoints and the points as given
  TooFew,      // error box, workbook closed, process ended with 0
  OpenFails,   // "Open" raises: not a readable workbook
  ValueFails,  // a cell's Value does not convert to single precision
};

// An aggregate, filled in member order. The folder comes last with a default, so the .xls list
// leaves it out and the .xlsx list has to name its own.
struct FixtureCase {
  std::string file;
  Outcome outcome;
  Points points;
  const char* folder = CORVAN_XLS_FIXTURES;
};

// These values are exact in binary, so the test can compare floats with plain equality.
Points Plain() { return {{1, 2.5f}, {2, 4.75f}, {3, 7}, {4, 9.5f}, {5, -12.25f}}; }
// As many points as the used range has rows, eight, but counted from the top of the sheet. Rows 1
// and 2 are empty and give 0, 0, and sheet row 3 gives the third point.
Points BelowEmptyRows() {
  return {{0, 0}, {0, 0}, {3, 30}, {4, 40}, {5, 50}, {6, 60}, {7, 70}, {8, 80}};
}
Points TextNumbers() { return {{1, 2.5f}, {2, 1000}, {3, -4}, {0.125f, 8}}; }
Points SecondSheet() { return {{10, 1}, {20, 2}, {30, 3}, {40, 4}}; }
// 400 points, from (1, 0.5) to (400, 200); halves are exact in a float.
Points LongSst() {
  Points p;
  for (int r = 1; r <= 400; ++r) p.emplace_back(float(r), float(r * 0.5));
  return p;
}

// An empty cell counts as 0, hence the zeros in empty-y.xls. The last point of wide.xls is 0, 0
// because the used range there has seven rows, one more than have points in the first two columns.
std::vector<FixtureCase> Cases() {
  return {
      {"plain.xls", Outcome::Loads, Plain()},
      {"plain-calc.xls", Outcome::Loads, Plain()},
      {"plain-gnumeric.xls", Outcome::Loads, Plain()},
      {"plain-biff5-gnumeric.xls", Outcome::Loads, Plain()},
      {"too-few.xls", Outcome::TooFew, {}},
      {"empty-sheet.xls", Outcome::TooFew, {}},
      {"below-empty-rows.xls", Outcome::Loads, BelowEmptyRows()},
      {"below-empty-rows-calc.xls", Outcome::Loads, BelowEmptyRows()},
      {"below-empty-rows-gnumeric.xls", Outcome::Loads, BelowEmptyRows()},
      {"header-text.xls", Outcome::ValueFails, {}},
      {"text-number.xls", Outcome::Loads, TextNumbers()},
      {"text-number-biff5-gnumeric.xls", Outcome::Loads, TextNumbers()},
      {"empty-y.xls", Outcome::Loads, {{1, 1}, {2, 0}, {3, 0}, {4, 4}}},
      {"kinds-gnumeric.xls", Outcome::Loads, {{1, -1}, {2, 0}, {3, 6}, {4, 45306}, {5, 7}}},
      {"error-value.xls", Outcome::ValueFails, {}},
      {"error-formula-gnumeric.xls", Outcome::ValueFails, {}},
      {"wide.xls", Outcome::Loads, {{1, 2}, {2, 4}, {3, 6}, {4, 8}, {5, 10}, {6, 12}, {0, 0}}},
      {"second-active.xls", Outcome::Loads, SecondSheet()},
      {"second-active-calc.xls", Outcome::Loads, SecondSheet()},
      {"long-sst.xls", Outcome::Loads, LongSst()},
      {"long-sst-calc.xls", Outcome::Loads, LongSst()},
      {"text-renamed.xls", Outcome::OpenFails, {}},
      {"truncated.xls", Outcome::OpenFails, {}},
      {"empty.xls", Outcome::OpenFails, {}},
      {"xlsx-renamed.xls", Outcome::OpenFails, {}},
      {"no-such-file.xls", Outcome::OpenFails, {}},
  };
}

// The same cases written as .xlsx by openpyxl, and re-saved by Calc and by
// Gnumeric, which store formula results where openpyxl stores none.
std::vector<FixtureCase> XlsxCases() {
  // The values with formula results stored. The openpyxl file expects 0 in place of 6 and 7, since
  // a formula without a stored result reads as an empty cell.
  const Points kinds = {{1, -1}, {2, 0}, {3, 6}, {4, 45306}, {5, 7}};
  // Listed one by one are the files whose outcome depends on the writer and those that exist in
  // one form only. error-formula shows the former: without a stored result its second point is 0,
  // while the re-saved copies hold the error and fail.
  std::vector<FixtureCase> cases = {
      {"empty-sheet.xlsx", Outcome::TooFew, {}, CORVAN_XLSX_FIXTURES},
      {"kinds.xlsx",
       Outcome::Loads,
       {{1, -1}, {2, 0}, {3, 0}, {4, 45306}, {5, 0}},
       CORVAN_XLSX_FIXTURES},
      {"kinds-calc.xlsx", Outcome::Loads, kinds, CORVAN_XLSX_FIXTURES},
      {"kinds-gnumeric.xlsx", Outcome::Loads, kinds, CORVAN_XLSX_FIXTURES},
      {"error-formula.xlsx", Outcome::Loads, {{1, 1}, {2, 0}, {3, 3}}, CORVAN_XLSX_FIXTURES},
      {"error-formula-calc.xlsx", Outcome::ValueFails, {}, CORVAN_XLSX_FIXTURES},
      {"error-formula-gnumeric.xlsx", Outcome::ValueFails, {}, CORVAN_XLSX_FIXTURES},
      {"truncated.xlsx", Outcome::OpenFails, {}, CORVAN_XLSX_FIXTURES},
      {"not-a-workbook.xlsx", Outcome::OpenFails, {}, CORVAN_XLSX_FIXTURES},
      {"xls-renamed.xlsx", Outcome::OpenFails, {}, CORVAN_XLSX_FIXTURES},
      {"no-such-file.xlsx", Outcome::OpenFails, {}, CORVAN_XLSX_FIXTURES},
  };
  // Cases that must come out the same whichever program wrote the file; one whose outcome differs
  // by writer belongs in the list above.
  const struct {
    const char* name;
    Outcome outcome;
    Points points;
  } byEveryWriter[] = {
      {"plain", Outcome::Loads, Plain()},
      {"too-few", Outcome::TooFew, {}},
      {"below-empty-rows", Outcome::Loads, BelowEmptyRows()},
      {"header-text", Outcome::ValueFails, {}},
      {"text-number", Outcome::Loads, TextNumbers()},
      {"empty-y", Outcome::Loads, {{1, 1}, {2, 0}, {3, 0}, {4, 4}}},
      {"error-value", Outcome::ValueFails, {}},
      {"wide", Outcome::Loads, {{1, 2}, {2, 4}, {3, 6}, {4, 8}, {5, 10}, {6, 12}, {0, 0}}},
      {"second-active", Outcome::Loads, SecondSheet()},
      {"long-sst", Outcome::Loads, LongSst()},
  };
  for (const auto& c : byEveryWriter) {
    // The empty suffix is openpyxl's own file, so "plain" gives plain.xlsx, plain-calc.xlsx and
    // plain-gnumeric.xlsx.
    for (const char* writer : {"", "-calc", "-gnumeric"}) {
      cases.push_back(
          {std::string(c.name) + writer + ".xlsx", c.outcome, c.points, CORVAN_XLSX_FIXTURES});
    }
  }
  return cases;
}

// Names the case by its file in test listings.
void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.file; }

// Adds nothing to the base; it only gives both instantiations a common suite name.
class WorkbookFixture : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(WorkbookFixture, ReadsAsExpected) {
  const FixtureCase& c = GetParam();
  BuiltinServerFactory factory;
  RecordingHost host;
  ExcelWorkbookReader reader(factory, NumberSeparators{});
  WindowState state;
  const std::string path = std::string(c.folder) + "/" + c.file;

  switch (c.outcome) {
    case Outcome::Loads: {
      reader.ReadExcelData(state, host, path);
      EXPECT_TRUE(host.shown.empty());
      // An ASSERT, because the loop below indexes the expected points up to NumPoints and would
      // run past their end if the counts differed.
      ASSERT_EQ(state.NumPoints, int32_t(c.points.size()));
      ASSERT_TRUE(state.Data && state.LnData);
      // Only the size of LnData is compared, not its values.
      ASSERT_EQ(state.LnData->Size(), state.NumPoints);
      for (int32_t i = 0; i < state.NumPoints; ++i) {
        EXPECT_EQ(state.Data->X()[i], c.points[i].first) << "point " << i;
        EXPECT_EQ(state.Data->Y()[i], c.points[i].second) << "point " << i;
      }
      break;
    }
    case Outcome::TooFew:
      try {
        reader.ReadExcelData(state, host, path);
        // Reached only if the reader returns. FAIL leaves the test by a plain return, so the catch
        // below does not swallow it.
        FAIL() << "the process was not ended";
      } catch (const ProcessEnded& end) {
        EXPECT_EQ(end.code, 0);
      }
      // The whole record is compared, so the error box must come before the end of the process,
      // with nothing else shown.
      EXPECT_EQ(host.shown, (std::vector<std::string>{
                                std::string("error:") + corvan::texts::kTooFewPoints, "end:0"}));
      EXPECT_FALSE(state.Data);
      break;
    case Outcome::OpenFails:
      EXPECT_THROW(reader.ReadExcelData(state, host, path), WorkbookFileError);
      // The count must still be 0 after a failed open.
      EXPECT_EQ(state.NumPoints, 0);
      break;
    case Outcome::ValueFails:
      // Only the exception is checked; what state holds after a failure among the cells is left
      // open.
      EXPECT_THROW(reader.ReadExcelData(state, host, path), VariantConversionError);
      break;
  }
}

// GoogleTest takes only letters, digits and underscores in a parameter name, and wants each name
// once per instantiation. "plain-calc.xls" becomes "plain_calc_xls"; two files that differ only in
// punctuation would clash.
std::string CaseName(const ::testing::TestParamInfo<FixtureCase>& info) {
  std::string name = info.param.file;
  for (char& ch : name) {
    // The cast matters because isalnum is undefined for negative values, which a plain char may
    // hold.
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

// ValuesIn copies the list, so the temporary from Cases may go.
INSTANTIATE_TEST_SUITE_P(Fixtures, WorkbookFixture, ::testing::ValuesIn(Cases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Xlsx, WorkbookFixture, ::testing::ValuesIn(XlsxCases()), CaseName);

}  // namespace
