// One part of a delimited file's data read on its own: its records, taken
// to begin at the part's first byte, into a sink until the first bad one.
// A plain line ("x,y\n", as nearly every line of an export is) is read in
// one look at both fields and the line end (PlainPair.h), which finds
// where the next line begins before these numbers are converted; a line
// with more fields or quotes around its numbers through the short cut of
// CommonNumber.h; and every other record through the record machine
// (DelimitedRecord.h), whose verdict is the reader's.  Each road takes a
// line only where the next one would give it the same two singles, so
// the roads differ in speed alone.  DelimitedReader.cpp decides what the
// parts are and what their results mean.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>

#include <sys/types.h>

#include "Errors.h"
#include "TextStretch.h"

namespace corvan {

// Reads all of [at, at + want) of the file fd into to, or throws
// DataFormatError: a file shorter than its size said has changed while it
// was read.
void ReadFully(int fd, char* to, size_t want, off_t at);

// The bytes of [begin, end) of a file a chunk at a time, in a buffer of
// BufferSize(chunkSize) bytes, with the room before and the zeros after
// that the short cuts of CommonNumber.h and PlainPair.h read.
class DelimitedChunks {
 public:
  static size_t BufferSize(size_t chunkSize);

  DelimitedChunks(int fd, Stretch stretch, size_t chunkSize, char* buffer);

  const char* begin() const { return data_; }
  const char* end() const { return end_; }

  // Reads the next chunk; false when the stretch is done.
  bool Refill();

 private:
  int fd_;
  off_t next_;
  off_t stop_;
  size_t chunkSize_;
  char* data_;
  const char* end_;
};

// Where the pairs of a part go: nowhere when x is null (a counting pass).
struct PairSink {
  float* x = nullptr;
  float* y = nullptr;
  int64_t next = 0;
  int64_t stop = std::numeric_limits<int64_t>::max();
  void Put(float a, float b) {
    if (next == stop) throw DataFormatError("the file changed while it was read");
    if (x != nullptr) {
      x[next] = a;
      y[next] = b;
    }
    ++next;
  }
};

// What the reading of one part found.
struct PartRead {
  int64_t pairs = 0;
  int64_t lineEnds = 0;  // before the bad record, when there is one
  bool bad = false;
  bool unclosed = false;  // the bad record's quote is never closed
  bool endsInQuote = false;
  std::exception_ptr error;
};

// Reads the records of part, which is taken to begin a record, into sink
// until the first bad one, chunkSize bytes a read through buffer
// (DelimitedChunks::BufferSize), with the file's separator.  The part's
// last record, when the part ends the file (endsFile), may end without a
// line end; otherwise a record still open at the part's end ran on from
// inside a quoted field (endsInQuote).  route picks the build of the walk
// as for the text reader (TextStretch.h); both give the same result.
// Throws DataFormatError when the file is shorter than the part or sink
// has no room left.
PartRead ReadDelimitedPart(int fd, Stretch part, bool endsFile, char separator, size_t chunkSize,
                           char* buffer, PairSink& sink, WalkRoute route = WalkRoute::kFastest);

// A reader of parts with ReadDelimitedPart's promises, so that the reader
// can be run with the road it replaced (tests/oracles/).
using DelimitedPartReader = PartRead (*)(int fd, Stretch part, bool endsFile, char separator,
                                         size_t chunkSize, char* buffer, PairSink& sink,
                                         WalkRoute route);

}  // namespace corvan
