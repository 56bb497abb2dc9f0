// ReadExcelData: reads the active sheet of a workbook through an automation
// server, making exactly the calls a spreadsheet application expects of a
// client that opens a file, counts the used rows and reads two columns.
#pragma once

#include <string>

#include "Automation.h"
#include "VariantConversion.h"
#include "WorkbookReader.h"

namespace corvan::automation {

class ExcelWorkbookReader : public WorkbookReader {
 public:
  // factory supplies the server; format is how the user's locale writes
  // numbers, for cells that hold numbers as text.
  explicit ExcelWorkbookReader(AutomationFactory& factory,
                               NumberSeparators format = UserNumberSeparators())
      : factory_(factory), format_(std::move(format)) {}

  // NumPoints becomes the used range's row count; rows 1 to NumPoints of
  // columns 1 (x) and 2 (y), counted from the top of the sheet, fill a new
  // data set.
  //  - The server cannot be created: ShowNotice("无法启动Excel"), and the
  //    next call, on the empty application reference, throws.
  //  - Fewer than 3 rows: ShowErrorBox("数据点个数小于3，不能拟合"), the
  //    workbook is closed, the server told to quit and released, then
  //    host.EndProcess(0).
  //  - Every other failure (a call that fails, a cell that does not convert
  //    to single precision, no memory) throws, leaving the workbook open and
  //    the server running.
  void ReadExcelData(WindowState& state, UiHost& host, const std::string& fullPath) override;

 private:
  AutomationFactory& factory_;
  NumberSeparators format_;
};

}  // namespace corvan::automation
