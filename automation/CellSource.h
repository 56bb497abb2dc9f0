// A sheet's cell values reached without the late-bound calls between them
// and the client.  Reading a column of a million rows takes two calls a
// cell (Cells, then Value), and each call builds an argument list, looks
// its member up by name and makes a range object, which costs many times
// what converting the value does.  A server whose sheets hold their cells
// at hand offers this beside its calls, as an object may offer a second
// interface besides its late-bound one; a client that finds none makes
// the calls, and either way it gets the same answers.
#pragma once

#include <cstdint>

#include "Variant.h"

namespace corvan::automation {

class CellSource {
 public:
  virtual ~CellSource() = default;
  // What Cells(row, column).Value answers on the sheet, row and column
  // counted from 1, and the same AutomationError where that would fail (a
  // place outside the sheet, a sheet without cells, a closed workbook).
  virtual Variant CellValue(int32_t row, int32_t column) = 0;
};

}  // namespace corvan::automation
