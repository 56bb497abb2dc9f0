// The walk through a stretch as it was before it read two numbers of a
// line in one look (PlainPair.h): a map of the blanks of each chunk made
// first (BlankMap.h), then every token it hands out offered whole to the
// short cut of CommonNumber.h, and the item machine for the rest.  Kept as
// the oracle of the walk in TextStretch.cpp: on every stretch, cut into
// chunks of every size, both must read the same numbers to the bit and
// fail alike.
#pragma once

#include <cstddef>
#include <cstdint>

#include "TextStretch.h"

namespace corvan::reference {

// Counts the stretch's numbers as CountStretch does.
StretchCount MappedCountStretch(int fd, Stretch stretch, size_t chunkSize);

// Reads the stretch's numbers as ConvertWholeStretch does, into columns of
// half of MostNumbers each, rounded up.
StretchCount MappedConvertWholeStretch(int fd, Stretch stretch, size_t chunkSize, float* x,
                                       float* y);

}  // namespace corvan::reference
