// Columns from the large-page path and from the heap behave alike: the path
// a column is given back by must be the one it came from, whatever sizes it
// passed through on its way.
#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <numeric>

#include "DefaultInitAllocator.h"
#include "ValueColumn.h"

namespace corvan {
namespace {

constexpr size_t kEdge = kLargePagesFrom / sizeof(float);

TEST(DefaultInitAllocator, ColumnsKeepTheirValuesAcrossTheLargePageEdge) {
  // Each step reallocates: heap to heap, heap to large pages, large to
  // large, and back down by a copy.
  const size_t sizes[] = {1, kEdge - 1, kEdge, kEdge + 1, 3 * kEdge + 7};
  SingleColumn column;
  size_t filled = 0;
  for (size_t n : sizes) {
    column.resize(n);
    std::iota(column.begin() + filled, column.end(), float(filled));
    filled = n;
    for (size_t i = 0; i < n; i += 4093) ASSERT_EQ(column[i], float(i)) << n;
    ASSERT_EQ(column[n - 1], float(n - 1)) << n;
    const SingleColumn copy(column.begin(), column.begin() + (n + 1) / 2);
    ASSERT_EQ(copy.back(), float(copy.size() - 1));
  }
  column.clear();
  column.shrink_to_fit();
  EXPECT_EQ(column.capacity(), 0u);
}

TEST(DefaultInitAllocator, ASizeBeyondMemoryIsRefused) {
  DefaultInitAllocator<double> allocator;
  EXPECT_THROW((void)allocator.allocate(size_t(-1) / 4), std::bad_array_new_length);
  EXPECT_THROW((void)allocator.allocate(size_t(-1) / 16), std::bad_alloc);
}

}  // namespace
}  // namespace corvan
