// An .xls file as a whole: an OLE2 compound file (read with libgsf) whose
// "Workbook" stream (BIFF8) or "Book" stream (BIFF5/BIFF7) holds the records.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "BiffStream.h"

namespace corvan::automation {

// Reads the workbook file at path.  Throws WorkbookFileError when it cannot
// be opened, is not a compound file, has no workbook stream, or its stream
// is damaged, truncated or protected by a password.
WorkbookContents ReadWorkbookFile(const std::string& path);

// The same for a file's bytes held in memory.
WorkbookContents ReadWorkbookBytes(std::span<const uint8_t> bytes);

}  // namespace corvan::automation
