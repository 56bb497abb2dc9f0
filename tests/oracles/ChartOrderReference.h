// Chart order as it was first found: a stable merge sort of the indices by
// ChartKeyLess.  Kept unchanged as the oracle that the radix sort of
// ChartOrder must match index for index.
#pragma once

#include <cstdint>
#include <vector>

namespace corvan {

// The count points in chart order, as indices into the data set; empty when
// they stand in it already.
std::vector<int32_t> ChartOrderReference(const float* x, int32_t count);

}  // namespace corvan
