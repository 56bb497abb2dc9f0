// Where the tokens of a piece of text (the runs of bytes that are not
// blanks) begin and end, one bit a byte, found sixteen bytes at a time
// (eight where the processor has no SSE2).  Walking the two maps side by
// side hands out token after token without reading the text between them,
// so the work on one token no longer waits for the end of the one before:
// the processor overlaps them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace corvan {

class BlankMap {
 public:
  // The words each map of a piece of length bytes needs, and the bytes that
  // must be readable after the piece (their values do not matter).
  static size_t WordsFor(size_t length) { return length / 64 + 1; }
  static constexpr size_t kReadPast = 64;

  // Maps text[0, length) into starts and ends, each WordsFor(length) words.
  // A run of bytes that are not blanks is a token; bit i of starts is set
  // where a token begins, bit i of ends at the first byte after a token.
  // Byte 0 counts as following a blank, and the text as ending in one.
  static void Map(const char* text, size_t length, uint64_t* starts, uint64_t* ends);
};

// The tokens of a mapped piece, in order.
class TokenWalk {
 public:
  TokenWalk(const uint64_t* starts, const uint64_t* ends, size_t words)
      : starts_(starts), ends_(ends), words_(words), startBits_(starts[0]), endBits_(ends[0]) {}

  // The next token [begin, end), as offsets into the piece; false when none
  // is left.
  bool Next(size_t& begin, size_t& end) {
    while (startBits_ == 0) {
      if (++startWord_ == words_) return false;
      startBits_ = starts_[startWord_];
    }
    while (endBits_ == 0) endBits_ = ends_[++endWord_];
    begin = startWord_ * 64 + static_cast<size_t>(std::countr_zero(startBits_));
    end = endWord_ * 64 + static_cast<size_t>(std::countr_zero(endBits_));
    startBits_ &= startBits_ - 1;
    endBits_ &= endBits_ - 1;
    return true;
  }

 private:
  const uint64_t* starts_;
  const uint64_t* ends_;
  size_t words_;
  size_t startWord_ = 0;
  size_t endWord_ = 0;
  uint64_t startBits_;
  uint64_t endBits_;
};

}  // namespace corvan
