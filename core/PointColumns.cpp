/*
 * Allocates two float columns with their values left unwritten; a negative n gives empty arrays.
 */
#include "PointColumns.h"

namespace corvan {

PointColumns::PointColumns(int32_t n)
    : size_(n),
      x_(new float[n > 0 ? n : 0]),
      y_(new float[n > 0 ? n : 0]),
      pointers_{x_.get(), y_.get()} {}

}  // namespace corvan
