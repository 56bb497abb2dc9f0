// The numbers of an open file, read in chunks: blanks between them skipped,
// each read as the old runtime's "%f" read it (see FloatItem.h).  A Ctrl-Z
// (0x1A) ends the file wherever it stands, as that runtime's text mode
// ended it; nothing after it is read.
#pragma once

#include <memory>

#include "FloatItem.h"

namespace corvan {

class NumberScanner {
 public:
  // The size of one read.  Memory stays at this one chunk however long a
  // line or a number is.
  static constexpr size_t kChunkSize = size_t{1} << 20;

  // Reads fd from its current offset.  The descriptor stays the caller's.
  explicit NumberScanner(int fd);

  // Skips blanks (space, tab, line feed, carriage return, vertical tab, form
  // feed) and reads the next number into value.  Returns false, leaving value
  // alone, when only blanks remain.  Throws DataFormatError when the next
  // item is not a finite single-precision number, and when a read fails.
  bool Next(float& value);

  // Reads the next number as Next does and fails as Next would, but keeps no
  // value; cheaper, for counting.
  bool Skip();

 private:
  // Reads the next chunk, cut at a Ctrl-Z; false at the end of the file.
  bool Refill();
  // Skips blanks and takes the next item whole; false when only blanks
  // remain.
  bool NextItem();

  int fd_;
  std::unique_ptr<char[]> buffer_;
  const char* pos_;
  const char* end_;
  bool ended_ = false;  // a Ctrl-Z came: the file ends with this chunk
  FloatItem item_;
};

}  // namespace corvan
