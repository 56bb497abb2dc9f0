// The walk through a part of a delimited file as it was before a plain
// line was read in one look (PlainPair.h's ReadPlainDelimitedPair): every
// line offered to the short cut that finds each field on its own, and the
// record machine for the rest.  Kept as the oracle of ReadDelimitedPart
// (DelimitedPart.h): on every file, cut into parts and chunks of every
// size, both must read the same pairs to the bit, count the same line
// ends and fail alike.
#pragma once

#include <cstddef>

#include "DelimitedPart.h"

namespace corvan::reference {

// Reads a part as ReadDelimitedPart does; route is not looked at, as this
// walk has one build only.
PartRead ReadDelimitedPart(int fd, Stretch part, bool endsFile, char separator, size_t chunkSize,
                           char* buffer, PairSink& sink, WalkRoute route);

}  // namespace corvan::reference
