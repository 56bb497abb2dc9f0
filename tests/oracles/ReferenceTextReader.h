// The text reader as it first was: one chunk at a time through
// NumberScanner, every number through the item machine, on one thread.  Slow
// but plain, it is kept as the reference the fast reader is tested against:
// on every input both must give the same outcome and the same bits.
#pragma once

#include <string>

#include "UiHost.h"
#include "WindowState.h"

namespace corvan {

// Keeps every promise of ReadTextData (TextReader.h).
bool ReferenceReadTextData(WindowState& state, UiHost& host, const std::string& path);

}  // namespace corvan
