// The calls the workbook reader makes, in their order and with their
// arguments, on each of its paths, seen through a recording server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/RecordingHost.h"
#include "ExcelWorkbookReader.h"
#include "RecordingServer.h"

namespace {

using corvan::WindowState;
using corvan::automation::ErrorCode;
using corvan::automation::ExcelWorkbookReader;
using corvan::automation::NumberSeparators;
using corvan::automation::Variant;
using corvan::testing::ProcessEnded;
using corvan::testing::RecordingFactory;
using corvan::testing::RecordingHost;
using corvan::testing::ServerScript;
using Log = std::vector<std::string>;

// The name is partly Chinese, so the log also shows that such a path reaches Open unaltered.
constexpr char kPath[] = "/data/测量.xls";

// What a test looks at after a run. Server and host write to the one log, which puts messages and
// calls in a single order, and the log outlives both because Read destroys them on return.
struct ReaderRun {
  std::shared_ptr<Log> log = std::make_shared<Log>();
  WindowState state;
};

// Runs the reader against a recording server; returns what escaped it as a
// short word: "returned", "ended N" or "threw".
std::string Read(const ServerScript& script, ReaderRun& run) {
  // Factory, host and reader are locals, so releases made while an exception unwinds are in the
  // log by the time the test compares it.
  RecordingFactory factory(script, run.log);
  RecordingHost host(run.log);
  ExcelWorkbookReader reader(factory, NumberSeparators{});
  try {
    reader.ReadExcelData(run.state, host, kPath);
    return "returned";
  } catch (const ProcessEnded& end) {
    return "ended " + std::to_string(end.code);
  } catch (const std::exception&) {
    return "threw";
  }
}

// The calls up to the row count, common to the runs that get that far. Workbooks, rows and used
// range are released on the way; application, workbook and sheet are still held at the end, and
// the tests differ in how these go.
const Log kOpening = {
    "create Excel.Application",
    "application.Visible put (BOOL false)",
    "application.Workbooks get ()",
    std::string("Workbooks.Open method (BSTR \"") + kPath + "\")",
    "release Workbooks",
    "application.ActiveWorkBook get ()",
    "workbook.ActiveSheet get ()",
    "sheet.UsedRange get ()",
    "used range.Rows get ()",
    "rows.Count get ()",
    "release rows",
    "release used range",
};

// Takes a by value, so appending to kOpening leaves the constant as it was.
Log Concat(Log a, const Log& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Rows and columns count from 1, and each cell is released before the next is asked for.
Log CellCalls(int row, int col) {
  return {"sheet.Cells get (I4 " + std::to_string(row) + ", I4 " + std::to_string(col) + ")",
          "cell.Value get ()", "release cell"};
}

// Thirteen counts the different calls, from creating the application to Quit; Cells and Value come
// round once for each of the six cells.
TEST(ReaderCalls, SuccessMakesTheThirteenCallsInOrderAndReleasesEverything) {
  ServerScript script;
  script.rowCount = 3;
  script.cells = {{{1, 1}, 1.5},
                  {{1, 2}, int32_t(2)},
                  {{2, 1}, true},
                  {{2, 2}, " 4.25 "},
                  {{3, 2}, 6.0}};  // (3, 1) is empty
  ReaderRun run;
  ASSERT_EQ(Read(script, run), "returned");

  Log expected = kOpening;
  for (int row = 1; row <= 3; ++row) {
    expected = Concat(expected, CellCalls(row, 1));
    expected = Concat(expected, CellCalls(row, 2));
  }
  expected = Concat(expected, {"workbook.Close method ()", "application.Quit method with result ()",
                               "release application", "release sheet", "release workbook"});
  EXPECT_EQ(*run.log, expected);

  ASSERT_EQ(run.state.NumPoints, 3);
  ASSERT_TRUE(run.state.Data && run.state.LnData);
  EXPECT_EQ(run.state.Data->Size(), 3);
  EXPECT_EQ(run.state.LnData->Size(), 3);
  // True reads as -1, the text " 4.25 " as a number despite its blanks, and the empty cell (3, 1)
  // as 0.
  const float x[] = {1.5f, -1.0f, 0.0f}, y[] = {2.0f, 4.25f, 6.0f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(run.state.Data->X()[i], x[i]) << i;
    EXPECT_EQ(run.state.Data->Y()[i], y[i]) << i;
  }
}

// Two rows are one short of the minimum. The message comes before Close and Quit, and the
// application is released before the process ends; sheet and workbook follow only as ProcessEnded
// unwinds the reader. The state starts with five old points so that a replacement would show.
TEST(ReaderCalls, TooFewRowsClosesQuitsReleasesAndEndsTheProcess) {
  ServerScript script;
  script.rowCount = 2;
  ReaderRun run;
  run.state.NumPoints = 5;
  run.state.Data = std::make_unique<corvan::PointColumns>(5);
  const corvan::PointColumns* before = run.state.Data.get();

  ASSERT_EQ(Read(script, run), "ended 0");
  EXPECT_EQ(*run.log,
            Concat(kOpening, {"error:数据点个数小于3，不能拟合", "workbook.Close method ()",
                              "application.Quit method with result ()", "release application",
                              "end:0", "release sheet", "release workbook"}));
  // Nothing was allocated: the old columns are still there.
  EXPECT_EQ(run.state.Data.get(), before);
}

// The text "x" is fetched and its cell released before the conversion fails, so the log holds all
// calls for (2, 1) and none for (2, 2). Unwinding releases the application last, whereas the
// successful run releases it first of the three.
TEST(ReaderCalls, ACellThatDoesNotConvertLeavesWithoutCloseOrQuit) {
  ServerScript script;
  script.rowCount = 4;
  script.cells = {{{1, 1}, 1.0}, {{1, 2}, 2.0}, {{2, 1}, "x"}};
  ReaderRun run;
  ASSERT_EQ(Read(script, run), "threw");
  Log expected = Concat(kOpening, CellCalls(1, 1));
  expected = Concat(expected, CellCalls(1, 2));
  expected = Concat(expected, CellCalls(2, 1));
  expected = Concat(expected, {"release sheet", "release workbook", "release application"});
  EXPECT_EQ(*run.log, expected);
}

TEST(ReaderCalls, AnErrorValueFailsLikeText) {
  ServerScript script;
  script.cells = {{{1, 1}, ErrorCode{0x800A07E7}}};
  ReaderRun run;
  EXPECT_EQ(Read(script, run), "threw");
  // Only the last entry is compared: even when the very first cell fails, the application is
  // released at the end.
  EXPECT_EQ(run.log->back(), "release application");
}

TEST(ReaderCalls, AFailingOpenStopsThereWithoutCloseOrQuit) {
  ServerScript script;
  script.failingMember = "Open";
  ReaderRun run;
  ASSERT_EQ(Read(script, run), "threw");
  // The failing call is logged too: entry 3 of kOpening, counted from 0, is the Open line. Nothing
  // after it is asked for, and the two objects held by then are released.
  EXPECT_EQ(*run.log, (Log{"create Excel.Application", "application.Visible put (BOOL false)",
                           "application.Workbooks get ()", *(kOpening.begin() + 3),
                           "release Workbooks", "release application"}));
}

// A failed start does not end the read by itself: the notice is shown and the reader goes on to
// its next call, which throws before the server logs anything. No release follows, as no object
// was made.
TEST(ReaderCalls, AServerThatCannotStartGivesTheNoticeAndTheNextCallThrows) {
  ServerScript script;
  script.createFails = true;
  ReaderRun run;
  ASSERT_EQ(Read(script, run), "threw");
  EXPECT_EQ(*run.log, (Log{"create Excel.Application", "notice:无法启动Excel"}));
  EXPECT_EQ(run.state.NumPoints, 0);
}

}  // namespace
