#include "AllocateDataSet.h"

#include <new>
#include <utility>

namespace corvan {

// The old set goes before the new one is made, so that a large file never
// needs room for two sets at once.  Data and LnData exist together or not at
// all: when memory runs out half way, the half that was made is released
// again and NumPoints drops to 0, so that no later command meets a set with a
// column missing.  The columns are left uninitialised: the reader fills Data
// and the power-law fit fills LnData.
void AllocateDataSet(WindowState& state) {
  state.Data.reset();
  state.LnData.reset();
  try {
    state.Data = std::make_unique<PointColumns>(state.NumPoints);
    state.LnData = std::make_unique<PointColumns>(state.NumPoints);
  } catch (const std::bad_alloc&) {
    state.Data.reset();
    state.NumPoints = 0;
    throw;
  }
}

void AdoptDataSet(WindowState& state, int32_t n, ColumnMemory x, ColumnMemory y) {
  state.Data = std::make_unique<PointColumns>(n, std::move(x), std::move(y));
  try {
    state.LnData = std::make_unique<PointColumns>(n);
  } catch (const std::bad_alloc&) {
    state.Data.reset();
    state.NumPoints = 0;
    throw;
  }
  state.NumPoints = n;
}

}  // namespace corvan
