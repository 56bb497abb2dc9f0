// Reads the workbook stream of an .xls file: BIFF8 ("Workbook" stream) and
// BIFF5/BIFF7 ("Book" stream) records.  Only what the workbook server
// answers is kept: which sheet is active and the cells of that sheet.
//
// The stream comes from a file the user picked and may be damaged or built
// to harm: every length and offset is checked against the stream before it
// is used, nothing is allocated from a count in the file beyond what the
// stream's own bytes can hold, and every loop advances through the stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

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

// Parses the records of a workbook stream.  Throws WorkbookFileError.
WorkbookContents ParseWorkbookStream(std::span<const uint8_t> stream);

}  // namespace corvan::automation
