#include "ExcelWorkbookReader.h"

#include "AllocateDataSet.h"
#include "Texts.h"

namespace corvan::automation {

void ExcelWorkbookReader::ReadExcelData(WindowState& state, UiHost& host,
                                        const std::string& fullPath) {
  // Each reference starts empty.  Declared in this order so that leaving
  // releases the sheet, then the workbook, then (if still held) the
  // application.
  AutoRef application;
  AutoRef workbook;
  AutoRef sheet;

  // Only the creation is covered: when no server starts the user is told,
  // and the first call below then fails on the empty reference.
  try {
    application = AutoRef(factory_.CreateObject(kExcelApplication));
  } catch (...) {
    host.ShowNotice(texts::kCannotStartExcel);
  }

  // Open the file without ever showing the server.
  application.Put("Visible", false);
  AutoRef(application.Get("Workbooks")).Method("Open", {fullPath});

  // The active sheet of the workbook just opened.
  workbook = AutoRef(application.Get("ActiveWorkBook"));
  sheet = AutoRef(workbook.Get("ActiveSheet"));

  // The used range's row count is the number of points.  The range and its
  // rows live only for the call that needs them.
  state.NumPoints =
      ToInt32(AutoRef(AutoRef(sheet.Get("UsedRange")).Get("Rows")).Get("Count"), format_);

  // Too few points: nothing is allocated, and the server is closed down
  // before the process ends.
  if (state.NumPoints < 3) {
    host.ShowErrorBox(texts::kTooFewPoints);
    workbook.Method("Close");
    application.MethodWithResult("Quit");
    application.Release();
    host.EndProcess(0);
  }

  // Rows are counted from the top of the sheet, not from the used range's
  // first row.  A failure from here on leaves without Close or Quit.
  AllocateDataSet(state);
  if (CellSource* cells = sheet.DirectCells()) {
    // The same answers without the two calls a cell, in the same order, so
    // that the same cell fails first.
    for (int32_t i = 0; i < state.NumPoints; ++i) {
      for (int column = 0; column < 2; ++column) {
        state.Data->Column(column)[i] =
            ToSingleInline(cells->CellValue(i + 1, column + 1), format_);
      }
    }
  } else {
    for (int32_t i = 0; i < state.NumPoints; ++i) {
      for (int column = 0; column < 2; ++column) {
        state.Data->Column(column)[i] =
            ToSingle(AutoRef(sheet.Get("Cells", {i + 1, column + 1})).Get("Value"), format_);
      }
    }
  }

  workbook.Method("Close");
  application.MethodWithResult("Quit");
  application.Release();
  // The sheet and the workbook are released on the way out.
}

}  // namespace corvan::automation
