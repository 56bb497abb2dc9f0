// The open command hands workbook files (WorkbookFormat.h) to a workbook
// reader through this interface, so that the command does not depend on
// how workbooks are read.
#pragma once

#include <string>

#include "UiHost.h"
#include "WindowState.h"

namespace corvan {

class WorkbookReader {
 public:
  virtual ~WorkbookReader() = default;
  // Reads the active sheet of the workbook at fullPath into a new data set
  // (NumPoints, Data, LnData).  Ends the process through host on fewer than
  // 3 rows; every other failure leaves as an exception.
  virtual void ReadExcelData(WindowState& state, UiHost& host, const std::string& fullPath) = 0;
};

}  // namespace corvan
