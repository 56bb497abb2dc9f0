// A column of floats filled before its length is known: address space for
// as many values as there could be is reserved at once, and only the pages
// written take memory.  Reading a file in one pass needs this, since how
// many numbers it holds is known only at its end.
#pragma once

#include <cstddef>

#include "PointColumns.h"

namespace corvan {

class ReservedColumn {
 public:
  // Reserves room for capacity values.  Throws std::bad_alloc when the
  // system grants no such range.
  explicit ReservedColumn(size_t capacity);
  ~ReservedColumn();
  ReservedColumn(const ReservedColumn&) = delete;
  ReservedColumn& operator=(const ReservedColumn&) = delete;

  float* Data() const { return data_; }

  // Gives back the memory of the pages that lie wholly within values
  // [from, to): what they held is lost, and they take none until written
  // again.
  void Forget(size_t from, size_t to);

  // Hands the first n values over as a column of a data set, and the rest
  // of the range back to the system.  The reservation is empty after it.
  ColumnMemory Keep(size_t n);

 private:
  float* data_;
  size_t bytes_;
};

}  // namespace corvan
