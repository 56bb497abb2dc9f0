// The worksheet reader as it first was: libxml2's streaming reader walking
// the part node by node.  The reader in automation/formats/xlsx parses the
// part with callbacks instead and must record the same cells, or fail
// alike, on every sheet.
#pragma once

#include <gsf/gsf.h>

#include "SheetData.h"

namespace corvan::oracles {

// Records every cell of the worksheet part in sheet, as ReadWorksheet
// promises.  Throws WorkbookFileError.
void ReadWorksheetReference(GsfInput* part, automation::SheetData& sheet);

}  // namespace corvan::oracles
