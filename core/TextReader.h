// The text data reader: decimal numbers separated by blanks and line ends,
// taken in pairs x, y, each read as C's "%f" reads it and rounded correctly to
// single precision.
#pragma once

#include <string>

#include "UiHost.h"
#include "WindowState.h"

namespace corvan {

// Reads the text data file at path into a new data set of state.
//  - The file cannot be opened: ShowNotice("读取文件错误"), returns false,
//    the data set is unchanged.
//  - Fewer than 3 pairs (an empty or all-blank file counts as 1):
//    ShowErrorBox("数据点个数小于3，不能拟合"), then host.EndProcess(0).
//  - Anything that is not a list of finite single-precision number pairs
//    (a word, an odd count of numbers, nan, inf, a value beyond single
//    range): throws DataFormatError before the data set is touched.
//  - Out of memory: std::bad_alloc.
// On success NumPoints, Data and LnData hold the new set; returns true.
bool ReadTextData(WindowState& state, UiHost& host, const std::string& path);

}  // namespace corvan
