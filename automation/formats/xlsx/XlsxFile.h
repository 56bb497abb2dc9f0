// An .xlsx file as a whole: a zip package (read with libgsf) whose
// relationships lead from the package to the workbook part, and from the
// workbook to its sheets and its shared string table.  Only what the
// workbook server answers is kept: which sheet is active and its cells.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "WorkbookContents.h"

namespace corvan::automation {

// Reads the workbook file at path.  Throws WorkbookFileError when it cannot
// be opened, is not a zip package, lacks a part the workbook needs, has a
// part that is damaged or larger than kMaxPartBytes, or is encrypted (then
// it is a compound file holding the package encrypted).
WorkbookContents ReadXlsxFile(const std::string& path);

// The same for a file's bytes held in memory.
WorkbookContents ReadXlsxBytes(std::span<const uint8_t> bytes);

}  // namespace corvan::automation
