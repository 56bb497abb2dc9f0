// The built-in workbook server as an automation server: member names,
// call kinds, the sheet's bounds, and the life of its objects.
#include <gtest/gtest.h>

#include <string>

#include "ServerFactory.h"
#include "VariantConversion.h"

namespace {

using corvan::automation::AutomationError;
using corvan::automation::AutoRef;
using corvan::automation::BuiltinServerFactory;
using corvan::automation::Variant;
using corvan::automation::VarType;

// Calls the built-in server by member name through AutoRef, as a client would, and checks the
// Variant that comes back or the AutomationError raised. Most tests start from an OpenServer,
// which creates an application, opens one fixture and walks down to its active sheet. Each has its
// own application, so closing or quitting in one test does not touch another.
const std::string kFixtures = CORVAN_XLS_FIXTURES;

// The factory is declared first because app's initializer uses it; members are destroyed in
// reverse, so the sheet and book go before the application.
struct OpenServer {
  BuiltinServerFactory factory;
  AutoRef app{factory.CreateObject("Excel.Application")};
  AutoRef book;
  AutoRef sheet;

  explicit OpenServer(const std::string& file) {
    // Open has to come first: ActiveWorkBook answers with the workbook opened last.
    AutoRef(app.Get("Workbooks")).Method("Open", {kFixtures + "/" + file});
    book = AutoRef(app.Get("ActiveWorkBook"));
    sheet = AutoRef(book.Get("ActiveSheet"));
  }
};

TEST(WorkbookServer, MatchesMemberNamesWithoutRegardToCase) {
  OpenServer s("plain.xls");
  AutoRef book(s.app.Get("activeworkbook"));
  AutoRef sheet(book.Get("ACTIVESHEET"));
  // Row first, then column: the y of the second point.
  AutoRef cell(sheet.Get("cells", {int32_t(2), int32_t(2)}));
  EXPECT_EQ(cell.Get("VALUE"), Variant(4.75));
}

// Get does not run a method, so Close and Quit are refused there, as is a Put to UsedRange. Cells
// needs two indices that read as numbers, and Open needs text.
TEST(WorkbookServer, RefusesUnknownMembersAndWrongKindsOfCall) {
  OpenServer s("plain.xls");
  EXPECT_THROW(s.app.Get("ActiveWorkBooks"), AutomationError);
  EXPECT_THROW(s.sheet.Put("UsedRange", int32_t(1)), AutomationError);
  EXPECT_THROW(s.book.Get("Close"), AutomationError);
  EXPECT_THROW(s.app.Get("Quit"), AutomationError);
  EXPECT_THROW(s.sheet.Get("Cells", {int32_t(1)}), AutomationError);
  EXPECT_THROW(s.sheet.Get("Cells", {"one", int32_t(1)}), AutomationError);
  EXPECT_THROW(AutoRef(s.app.Get("Workbooks")).Method("Open", {int32_t(1)}), AutomationError);
}

TEST(WorkbookServer, CellsAreCountedFromOneWithinTheSheet) {
  OpenServer s("below-empty-rows.xls");
  EXPECT_EQ(AutoRef(s.sheet.Get("Cells", {int32_t(3), int32_t(1)})).Get("Value"), Variant(3.0));
  // The last cell of an .xls sheet is within bounds, so with nothing stored it gives an empty
  // value, not an error.
  EXPECT_TRUE(AutoRef(s.sheet.Get("Cells", {int32_t(65536), int32_t(256)})).Get("Value").IsEmpty());
  // One step outside each edge, and a negative row.
  const int32_t outside[][2] = {{0, 1}, {1, 0}, {65537, 1}, {1, 257}, {-1, 1}};
  for (const auto& rc : outside) {
    EXPECT_THROW(s.sheet.Get("Cells", {rc[0], rc[1]}), AutomationError) << rc[0] << "," << rc[1];
  }
}

TEST(WorkbookServer, UsedRangeSpansEveryColumnThatHoldsACell) {
  OpenServer s("wide.xls");
  AutoRef used(s.sheet.Get("UsedRange"));
  EXPECT_EQ(AutoRef(used.Get("Rows")).Get("Count"), Variant(int32_t(7)));
  // Count on the range is cells, not rows: 7 rows by 4 columns make 28.
  EXPECT_EQ(used.Get("Count"), Variant(int32_t(28)));
  EXPECT_EQ(used.Get("Row"), Variant(int32_t(1)));
  EXPECT_THROW(used.Get("Value"), AutomationError);
}

TEST(WorkbookServer, UsedRangeStartsAtTheFirstUsedRow) {
  OpenServer s("below-empty-rows-calc.xls");
  AutoRef used(s.sheet.Get("UsedRange"));
  EXPECT_EQ(used.Get("Row"), Variant(int32_t(3)));
  // A number of rows, not the last row: starting at 3, eight rows end at 3 + 8 - 1 = 10.
  EXPECT_EQ(AutoRef(used.Get("Rows")).Get("Count"), Variant(int32_t(8)));
}

TEST(WorkbookServer, CloseDropsTheWorkbookAndItsObjects) {
  OpenServer s("plain.xls");
  // Fetched before the close, to show that a collection already held follows the change.
  AutoRef workbooks(s.app.Get("Workbooks"));
  EXPECT_EQ(workbooks.Get("Count"), Variant(int32_t(1)));
  s.book.Method("Close");
  EXPECT_EQ(workbooks.Get("Count"), Variant(int32_t(0)));
  const Variant active = s.app.Get("ActiveWorkBook");
  // With no workbook open the answer is still of type Object but refers to nothing, so callers
  // must test the reference and not expect an exception.
  EXPECT_EQ(active.Type(), VarType::Object);
  EXPECT_TRUE(AutoRef(active).Empty());
  // References held from before the close stay valid to call but raise.
  EXPECT_THROW(s.sheet.Get("UsedRange"), AutomationError);
  EXPECT_THROW(s.book.Get("ActiveSheet"), AutomationError);
}

TEST(WorkbookServer, VisibleAndQuitDoNothingVisible) {
  OpenServer s("plain.xls");
  s.app.Put("Visible", false);
  EXPECT_EQ(s.app.Get("Visible"), Variant(false));
  // Taken before Quit, since afterwards the application refuses to hand it out.
  AutoRef workbooks(s.app.Get("Workbooks"));
  EXPECT_TRUE(s.app.MethodWithResult("Quit").IsEmpty());
  EXPECT_THROW(s.app.Get("Workbooks"), AutomationError);
  EXPECT_THROW(workbooks.Get("Count"), AutomationError);
  EXPECT_THROW(s.sheet.Get("UsedRange"), AutomationError);
}

TEST(WorkbookServer, ActiveWorkBookIsTheLastOpened) {
  OpenServer s("plain.xls");
  AutoRef(s.app.Get("Workbooks")).Method("Open", {kFixtures + "/second-active.xls"});
  AutoRef sheet(AutoRef(s.app.Get("ActiveWorkBook")).Get("ActiveSheet"));
  // 10 is the first x of the second file; the first file has 1 there.
  EXPECT_EQ(AutoRef(sheet.Get("Cells", {int32_t(1), int32_t(1)})).Get("Value"), Variant(10.0));
  // The first workbook's objects still answer from their own file.
  EXPECT_EQ(AutoRef(s.sheet.Get("Cells", {int32_t(1), int32_t(2)})).Get("Value"), Variant(2.5));
}

TEST(WorkbookServer, OnlyExcelApplicationIsServed) {
  BuiltinServerFactory factory;
  // The program name, too, is matched without regard to case.
  EXPECT_NE(factory.CreateObject("excel.application"), nullptr);
  EXPECT_THROW(factory.CreateObject("Word.Application"), AutomationError);
}

TEST(AutoRef, AnEmptyReferenceRaisesWithoutReachingAnyServer) {
  AutoRef empty;
  EXPECT_THROW(empty.Get("Workbooks"), AutomationError);
  EXPECT_THROW(empty.Put("Visible", false), AutomationError);
  // A number holds no object to call. The check covers the whole expression, so it does not tell
  // whether making the reference or calling Get raises.
  EXPECT_THROW(AutoRef(Variant(1.0)).Get("Value"), AutomationError);
}

}  // namespace
