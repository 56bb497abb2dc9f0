#pragma once

#include "WindowState.h"

namespace corvan {

// Replaces the data set of state by fresh, uninitialised columns of
// state.NumPoints values: Data, then LnData.  The old set is released first,
// so that two sets never coexist in memory.  Throws std::bad_alloc.
void AllocateDataSet(WindowState& state);

// Makes the data set of state, which holds none, from columns of n values a
// reader has filled, and a fresh LnData.  Out of memory (std::bad_alloc)
// leaves no set and NumPoints 0.
void AdoptDataSet(WindowState& state, int32_t n, ColumnMemory x, ColumnMemory y);

}  // namespace corvan
