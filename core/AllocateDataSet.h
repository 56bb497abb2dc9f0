#pragma once

#include "WindowState.h"

namespace corvan {

// Replaces the data set of state by fresh, uninitialised columns of
// state.NumPoints values: Data, then LnData.  The old set is released first,
// so that two sets never coexist in memory.  Throws std::bad_alloc.
void AllocateDataSet(WindowState& state);

}  // namespace corvan
