// The two parts of an .xlsx workbook that hold cell values: the shared
// string table and a worksheet.  Both are read as they are inflated, the
// worksheet (which may hold millions of cells) by a parser that calls back
// for each tag and builds nothing, on one thread while a second inflates
// it.  What is kept grows with what the part really holds: no count or
// reference in the part reserves memory on its word.
#pragma once

#include <gsf/gsf.h>

#include "SheetData.h"

namespace corvan::automation {

// The size of a sheet in an .xlsx workbook.
inline constexpr uint32_t kXlsxRows = 1048576;
inline constexpr uint32_t kXlsxColumns = 16384;

// Appends the strings of the shared string table part (sharedStrings.xml)
// to sheet's shared strings, each the text of its runs joined (phonetic
// guides left out).  Throws WorkbookFileError.
void ReadSharedStrings(GsfInput* part, SheetData& sheet);

// Records every cell of the worksheet part in sheet, whose shared strings
// must be in place: numbers, shared and inline strings, booleans, errors,
// the cached value of a formula, and cells without a value; an ISO 8601
// date (type "d") becomes the number the spreadsheet gives it (IsoDate.h).  Rows and cells
// without a reference follow the one before.  Throws WorkbookFileError on a
// reference outside the sheet, a shared string that does not exist, or a
// value that does not read as its type (a date that does not exist names
// its cell), and on XML that is not well formed or declares a document
// type, before the end of the sheet's data; reading ends there.
void ReadWorksheet(GsfInput* part, SheetData& sheet);

}  // namespace corvan::automation
