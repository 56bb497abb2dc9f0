#include "ExcelWorkbookReader.h"

#include <memory>

#include "Texts.h"

namespace corvan::automation {

namespace {

// Replaces the data set by fresh columns of state.NumPoints values, Data
// then LnData, releasing the old set first so that two never coexist.
// Throws std::bad_alloc.
void AllocatePointColumns(WindowState& state) {
  state.Data.reset();
  state.LnData.reset();
  state.Data = std::make_unique<PointColumns>(state.NumPoints);
  state.LnData = std::make_unique<PointColumns>(state.NumPoints);
}

}  // namespace

void ExcelWorkbookReader::ReadExcelData(WindowState& state, UiHost& host,
                                        const std::string& fullPath) {
  // E1.  Declared in this order so that leaving releases the sheet, then
  // the workbook, then (if still held) the application.
  AutoRef application;
  AutoRef workbook;
  AutoRef sheet;

  // E2.  Only the creation is covered: everything after it fails on its own.
  try {
    application = AutoRef(factory_.CreateObject(kExcelApplication));
  } catch (...) {
    host.ShowNotice(texts::kCannotStartExcel);
  }

  // E3, E4.
  application.Put("Visible", false);
  AutoRef(application.Get("Workbooks")).Method("Open", {fullPath});

  // E5.
  workbook = AutoRef(application.Get("ActiveWorkBook"));
  sheet = AutoRef(workbook.Get("ActiveSheet"));

  // E6.  The used range and its rows live only for the call that needs them.
  state.NumPoints =
      ToInt32(AutoRef(AutoRef(sheet.Get("UsedRange")).Get("Rows")).Get("Count"), format_);

  // E7.
  if (state.NumPoints < 3) {
    host.ShowErrorBox(texts::kTooFewPoints);
    workbook.Method("Close");
    application.MethodWithResult("Quit");
    application.Release();
    host.EndProcess(0);
  }

  // E8, E9.
  AllocatePointColumns(state);
  for (int32_t i = 0; i < state.NumPoints; ++i) {
    for (int column = 0; column < 2; ++column) {
      state.Data->Column(column)[i] =
          ToSingle(AutoRef(sheet.Get("Cells", {i + 1, column + 1})).Get("Value"), format_);
    }
  }

  // E10.
  workbook.Method("Close");
  application.MethodWithResult("Quit");
  application.Release();
  // E11: sheet and workbook are released on the way out.
}

}  // namespace corvan::automation
