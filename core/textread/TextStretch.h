// The numbers of one stretch of a data file, [begin, end) in bytes, read in
// large chunks with pread: the common shape through the short cut of
// CommonNumber.h, every other item, and every item cut by the end of a
// chunk, through the item machine (FloatItem.h).  A stretch that begins and
// ends at a blank, or at the file's start and end, holds the same items as
// that part of the whole file, so stretches can be read side by side.  A
// Ctrl-Z (0x1A) ends the stretch, as it ends the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <sys/types.h>

namespace corvan {

struct Stretch {
  off_t begin = 0;
  off_t end = 0;
};

// The file fd of size bytes in parts of about equal size, each but the last
// ending where a blank begins, so that no item is cut between two of them.
// A part may be empty where one token runs across several.  A file that
// shrinks meanwhile only ends a search for a blank early: reading the parts
// then finds it short.
std::vector<Stretch> SplitAtBlanks(int fd, off_t size, int parts);

// A chunk buffer for one stretch at a time: chunkSize bytes and the padding
// the short cut reads past them.
size_t StretchBufferSize(size_t chunkSize);

// Which build of the walk through a stretch reads it: the quickest the
// processor runs (with AVX2 and BMI2 where it has them), or the one for
// the SSE2 every x86-64 processor has, which tests on a newer processor
// must be able to ask for.  Both give the same numbers and failures.
enum class WalkRoute { kFastest, kBaseline };

// Whether route runs the build for AVX2 and BMI2 on this processor.
bool WideWalk(WalkRoute route);

// What the counting pass found in a stretch.
struct StretchCount {
  int64_t numbers = 0;
  bool ctrlZ = false;  // the stretch, and so the file, ended at a Ctrl-Z
};

// Reads every number of the stretch without keeping it.  Throws
// DataFormatError for an item that is not a finite single-precision number,
// and when the file holds fewer bytes than the stretch (it shrank).
StretchCount CountStretch(int fd, Stretch stretch, char* buffer, size_t chunkSize,
                          WalkRoute route = WalkRoute::kFastest);

// Reads the numbers of the stretch into the columns, the first one as
// number first (x[i / 2] for an even number i, y[i / 2] for an odd one).
// Throws DataFormatError as CountStretch does, and when the stretch holds
// another count of numbers than expected.
void ConvertStretch(int fd, Stretch stretch, char* buffer, size_t chunkSize, float* x, float* y,
                    int64_t first, int64_t expected, WalkRoute route = WalkRoute::kFastest);

// The most numbers a stretch can hold: every number has a digit, and two
// numbers are apart by a blank or begin the second with a sign or a point,
// so each one after the first takes two bytes at least.
int64_t MostNumbers(Stretch stretch);

// Reads the numbers of the stretch into the columns from their start, as
// ConvertStretch does from number 0, without knowing beforehand how many
// there are: each column must have room for half of MostNumbers, rounded
// up.  Returns how many it read.  Throws as CountStretch does.
StretchCount ConvertWholeStretch(int fd, Stretch stretch, char* buffer, size_t chunkSize, float* x,
                                 float* y, WalkRoute route = WalkRoute::kFastest);

}  // namespace corvan
