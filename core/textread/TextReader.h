// The text data reader: decimal numbers separated by blanks and line ends,
// taken in pairs x, y, each read as the old runtime's "%f" read it (no
// hexadecimal forms) and rounded correctly to single precision.  A Ctrl-Z
// ends the file, as that runtime's text mode ended it.
#pragma once

#include <cstddef>
#include <string>

#include "TextStretch.h"
#include "UiHost.h"
#include "WindowState.h"

namespace corvan {

// Reads the text data file at path into a new data set of state.
//  - The file cannot be opened, or is no regular file (a folder, a pipe, a
//    device): ShowNotice("读取文件错误"), returns false.
//  - Anything that is not a list of finite single-precision number pairs
//    (a word, a comma, an odd count of numbers, nan, inf, a value that
//    rounds beyond the largest float, more pairs than NumPoints can count):
//    throws DataFormatError.  The whole file is checked before the count is
//    looked at, so a short file with a fault in it is a format failure, not
//    a short file.
//  - Fewer than 3 pairs (an empty or all-blank file holds none):
//    ShowErrorBox("数据点个数小于3，不能拟合"), then host.EndProcess(0).
//  - Out of memory: std::bad_alloc.
// The failures above leave NumPoints, Data and LnData as they were, except
// two that come after the old set is released: out of memory, and a file
// that changed between the counting and the reading pass (DataFormatError).
// Those leave no data set and NumPoints 0.  On success NumPoints, Data and
// LnData hold the new set; returns true.
//
// A large file is read on two threads that end before the call returns.
// When state holds no data set the file is read once, in pieces cut at
// blanks (PiecedRead.h), into columns that become the set only when the
// whole file is good; when it holds one, a counting pass comes first, so
// that the old set can go before the new one is made, each pass in two
// parts side by side.  Memory beyond the data set stays below 16 MiB
// however large the file.
bool ReadTextData(WindowState& state, UiHost& host, const std::string& path);

// How ReadTextData cuts its work, for tests that put items across every
// seam: chunkSize bytes a read, and parts parts of the two passes and
// pieces of the one pass (0: as ReadTextData chooses); and which build of
// the walk reads them (TextStretch.h).
struct TextReadLayout {
  size_t chunkSize = size_t{1} << 18;
  int parts = 0;
  WalkRoute route = WalkRoute::kFastest;
};
bool ReadTextData(WindowState& state, UiHost& host, const std::string& path,
                  const TextReadLayout& layout);

}  // namespace corvan
