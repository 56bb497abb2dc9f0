#include "TextStretch.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include <unistd.h>

#include "CommonNumber.h"
#include "Errors.h"
#include "FloatItem.h"

namespace corvan {

namespace {

using common_number::kPadding;

constexpr char kCtrlZ = 0x1A;

// The stretch's bytes a chunk at a time.  Each chunk is followed by kPadding
// zero bytes, which end every run of digits or blanks the short cut follows.
class Chunks {
 public:
  Chunks(int fd, Stretch stretch, char* buffer, size_t chunkSize)
      : fd_(fd), next_(stretch.begin), stop_(stretch.end), buffer_(buffer),
        chunkSize_(chunkSize), pos_(buffer), end_(buffer) {
    std::memset(buffer, 0, kPadding);
  }

  const char*& pos() { return pos_; }
  const char* end() const { return end_; }
  // No byte of the stretch follows the current chunk.
  bool last() const { return ctrlZ_ || next_ >= stop_; }
  bool ctrlZ() const { return ctrlZ_; }

  // Reads the next chunk, cut at a Ctrl-Z; false when the stretch is done.
  bool Refill() {
    if (last()) return false;
    const size_t want = static_cast<size_t>(std::min<off_t>(stop_ - next_, chunkSize_));
    size_t got = 0;
    while (got < want) {
      const ssize_t n = ::pread(fd_, buffer_ + got, want - got, next_ + static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw DataFormatError(std::string("read failed: ") + std::strerror(errno));
      if (n == 0) throw DataFormatError("the file changed while it was read");
      got += static_cast<size_t>(n);
    }
    next_ += static_cast<off_t>(want);
    pos_ = buffer_;
    end_ = buffer_ + want;
    if (const void* z = std::memchr(buffer_, kCtrlZ, want)) {
      end_ = static_cast<const char*>(z);
      ctrlZ_ = true;
    }
    std::memset(buffer_ + (end_ - buffer_), 0, kPadding);
    return pos_ != end_;
  }

 private:
  int fd_;
  off_t next_;
  off_t stop_;
  char* buffer_;
  size_t chunkSize_;
  const char* pos_;
  const char* end_;
  bool ctrlZ_ = false;
};

// Hands every item of the stretch to sink: sink.Common(p, shape) for a
// number of the common shape, which may refuse it (false) and so pass it
// on; sink.Item(item) for every other item, taken whole across chunks.
template <class Sink>
void ScanItems(Chunks& in, Sink& sink) {
  FloatItem item;
  const char*& p = in.pos();
  for (;;) {
    p = common_number::SkipBlanks(p);
    if (p == in.end()) {
      if (!in.Refill()) return;
      continue;
    }
    common_number::CommonShape shape;
    if (common_number::ScanCommon(p, shape) &&
        (shape.end != in.end() ? common_number::IsBlank(*shape.end) : in.last()) &&
        sink.Common(p, shape)) {
      p = shape.end;
      continue;
    }
    // An item that runs to the end of the chunk may go on in the next one.
    item.Reset();
    while ((p = item.Feed(p, in.end())) == in.end() && in.Refill()) {
    }
    sink.Item(item);
  }
}

struct Counter {
  int64_t numbers = 0;
  bool Common(const char* p, const common_number::CommonShape& shape) {
    float value;
    if (shape.magnitude > common_number::kSafeMagnitude &&
        !common_number::ConvertCommon(p, shape, value)) {
      return false;
    }
    ++numbers;
    return true;
  }
  void Item(const FloatItem& item) {
    item.Check();
    ++numbers;
  }
};

struct Converter {
  float* columns[2];
  int64_t next;
  int64_t stop;
  void Store(float value) {
    if (next == stop) throw DataFormatError("the file changed while it was read");
    columns[next & 1][next >> 1] = value;
    ++next;
  }
  bool Common(const char* p, const common_number::CommonShape& shape) {
    float value;
    if (!common_number::ConvertCommon(p, shape, value)) return false;
    Store(value);
    return true;
  }
  void Item(const FloatItem& item) { Store(item.Finish()); }
};

}  // namespace

size_t StretchBufferSize(size_t chunkSize) { return chunkSize + kPadding; }

StretchCount CountStretch(int fd, Stretch stretch, char* buffer, size_t chunkSize) {
  Chunks in(fd, stretch, buffer, chunkSize);
  Counter counter;
  ScanItems(in, counter);
  return {counter.numbers, in.ctrlZ()};
}

void ConvertStretch(int fd, Stretch stretch, char* buffer, size_t chunkSize, float* x, float* y,
                    int64_t first, int64_t expected) {
  Chunks in(fd, stretch, buffer, chunkSize);
  Converter converter{{x, y}, first, first + expected};
  ScanItems(in, converter);
  if (converter.next != converter.stop) throw DataFormatError("the file changed while it was read");
}

}  // namespace corvan
