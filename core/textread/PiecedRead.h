// The one pass of the text reader: the file cut at blanks into many small
// pieces, which the threads take in turn.  A thread reads a piece into a
// side buffer small enough to stay in its cache, and the piece moves into
// its place in the columns as soon as every piece before it is read, so
// that its first number is known.  Only the columns themselves take fresh
// memory, and a thread the system holds back leaves more pieces to the
// other one instead of keeping it waiting.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include <sys/types.h>

#include "PairLoad.h"
#include "TextStretch.h"

namespace corvan {

// How one piece of a file is read, so that a reader of another kind of
// text can have its pieces taken in turn as the text reader's are.
struct PieceReader {
  // The most numbers a piece can hold.
  std::function<int64_t(Stretch)> mostNumbers;
  // The bytes of the buffer each thread hands to read.
  size_t bufferSize = 0;
  // Reads the numbers of a piece from their start, as ConvertWholeStretch
  // does, into columns of half of mostNumbers, rounded up; throws for a
  // piece that cannot be read.
  std::function<StretchCount(int fd, Stretch piece, char* buffer, float* x, float* y)> read;
};

// Reads every number of the open file fd in the pieces given, in their
// order, with reader, on up to threads threads; throws the failure of the
// first piece that failed, except one after a piece that ended at a Ctrl-Z.
// nullopt when the columns cannot have their room.
std::optional<FilledColumns> ReadPieces(int fd, const std::vector<Stretch>& pieces,
                                        const PieceReader& reader, int threads);

// Reads every number of the open file fd of size bytes in pieces of about
// pieceSize bytes (pieces > 0: that many instead), chunkSize bytes a read,
// on up to threads threads that end before the call returns.  Throws
// DataFormatError as CountStretch does for the first faulty piece, except
// one after a piece that ended at a Ctrl-Z (the file ends there); nullopt
// when the columns cannot have their room.  Memory beyond the columns is
// a few side buffers, each at most twice a piece's size.
std::optional<FilledColumns> ReadInPieces(int fd, off_t size, size_t chunkSize, size_t pieceSize,
                                          int pieces, int threads,
                                          WalkRoute route = WalkRoute::kFastest);

}  // namespace corvan
