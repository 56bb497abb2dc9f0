// What a workbook file gives the server, whichever its format: which sheet
// is active and the cells of that sheet, or the error that says why the file
// cannot be read.  The .xls and the .xlsx reader both answer in these terms,
// so that the server never asks which format it holds.
#pragma once

#include <cstdint>

#include "Automation.h"
#include "SheetData.h"

namespace corvan::automation {

// A file the server cannot open: not a workbook, damaged, truncated, of an
// unsupported version, or protected by a password.
class WorkbookFileError : public AutomationError {
 public:
  using AutomationError::AutomationError;
};

struct WorkbookContents {
  // False when the active sheet is a chart, a macro sheet or a module: it
  // has no cells and no used range.
  bool activeIsWorksheet = false;
  SheetData activeSheet;
  // The size of a sheet in the file's format, the bounds of Cells: 65536
  // rows by 256 columns in an .xls workbook, 1048576 by 16384 in .xlsx.
  uint32_t sheetRows = 65536;
  uint32_t sheetColumns = 256;
};

}  // namespace corvan::automation
