// The data set: NumPoints points held as two separate single-precision
// columns reached through an array of two pointers, the form the solver
// library receives.  x is column 0, y is column 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace corvan {

// Gives a column's memory back the way it was taken: delete[] for a column
// made here, munmap of mappedBytes for one a reader filled in address space
// it had reserved (ReservedColumn.h).
struct ColumnRelease {
  size_t mappedBytes = 0;
  void operator()(float* column) const;
};
using ColumnMemory = std::unique_ptr<float[], ColumnRelease>;

class PointColumns {
 public:
  // Allocates two columns of n values each, not initialised.  Throws
  // std::bad_alloc when memory runs out; n must be at least 0.
  explicit PointColumns(int32_t n);
  // Takes over two columns of at least n values each, already filled.
  PointColumns(int32_t n, ColumnMemory x, ColumnMemory y);
  PointColumns(const PointColumns&) = delete;
  PointColumns& operator=(const PointColumns&) = delete;

  int32_t Size() const { return size_; }
  float* X() { return pointers_[0]; }
  float* Y() { return pointers_[1]; }
  const float* X() const { return pointers_[0]; }
  const float* Y() const { return pointers_[1]; }
  float* Column(int i) { return pointers_[i]; }
  // The array of two column pointers, as handed to the solver routine.
  float** Pointers() { return pointers_; }

 private:
  int32_t size_;
  ColumnMemory x_;
  ColumnMemory y_;
  float* pointers_[2];
};

}  // namespace corvan
