// The built-in workbook server: an application object that opens .xls files
// itself and answers the members a spreadsheet application answers for
// reading a sheet: Visible, Workbooks, ActiveWorkBook and Quit on the
// application; Open on its Workbooks; ActiveSheet and Close on a workbook;
// UsedRange and Cells on a sheet; Rows, Count and Value on a range.  It has
// no window, so Visible changes nothing that can be seen.
#pragma once

#include <memory>

#include "Automation.h"

namespace corvan::automation {

// A new application object with no workbook open.
std::shared_ptr<AutomationObject> NewWorkbookServer();

}  // namespace corvan::automation
