// Reads the workbook stream of an .xls file: BIFF8 ("Workbook" stream) and
// BIFF5/BIFF7 ("Book" stream) records.  Only what the workbook server
// answers is kept: which sheet is active and the cells of that sheet.
//
// The stream comes from a file the user picked and may be damaged or built
// to harm: every length and offset is checked against the stream before it
// is used, nothing is allocated from a count in the file beyond what the
// stream's own bytes can hold, and every loop advances through the stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "WorkbookContents.h"

namespace corvan::automation {

// Parses the records of a workbook stream.  Throws WorkbookFileError.
WorkbookContents ParseWorkbookStream(std::span<const uint8_t> stream);

}  // namespace corvan::automation
