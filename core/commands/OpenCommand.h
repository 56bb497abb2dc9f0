// The open command once the user has confirmed a file in the dialog.
#pragma once

#include <string>

#include "CommandOutcome.h"
#include "UiHost.h"
#include "WindowState.h"
#include "WorkbookReader.h"

namespace corvan {

// Reads the chosen file by its extension (".txt" as text, the delimited
// text names of IsDelimitedText as such, the workbook names of
// WorkbookFormatOf through xls, all without regard to case) and
// sets the command flags of a finished open.  DataFileName, OpenDir and the working
// folder move to the chosen file only when its data set was loaded.  Any
// exception while reading ends in the outer handler:
// ShowErrorBox("数据格式有误请核对"), then host.ShowFaultPlace with the line
// when the reader named one, and host.EndProcess(0).  xls may be null:
// workbook names are then unknown extensions.  The caller then returns
// the window to its settings-only layout.
//
// Returns Done when a data set was loaded, Refused when the file could not
// be read or has an unknown extension (the user has had the notice; the
// flags are set all the same, and a data set loaded before stays).
CommandOutcome OpenChosenFile(WindowState& state, UiHost& host, WorkbookReader* xls,
                              const std::string& fullPath);

}  // namespace corvan
