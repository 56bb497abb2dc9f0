#pragma once

#include "BatchHost.h"
#include "BatchOptions.h"

namespace corvan {

// Runs one batch request and returns the exit code.  Errors that no command
// handles leave as exceptions; the caller prints them.
int RunBatch(const BatchOptions& options, BatchHost& host, int argc, char** argv);

}  // namespace corvan
