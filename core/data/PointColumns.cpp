/*
 * Two owning pointers hold the columns, and pointers_ repeats their addresses for callers.
 */
#include "PointColumns.h"

#include <sys/mman.h>

namespace corvan {

void ColumnRelease::operator()(float* column) const {
  if (mappedBytes > 0) {
    ::munmap(column, mappedBytes);
  } else {
    delete[] column;
  }
}

PointColumns::PointColumns(int32_t n)
    : PointColumns(n, ColumnMemory(new float[n > 0 ? n : 0]),
                   ColumnMemory(new float[n > 0 ? n : 0])) {}

// Members initialise in declaration order, so pointers_ must stay declared after x_ and y_.
PointColumns::PointColumns(int32_t n, ColumnMemory x, ColumnMemory y)
    : size_(n), x_(std::move(x)), y_(std::move(y)), pointers_{x_.get(), y_.get()} {}

}  // namespace corvan
