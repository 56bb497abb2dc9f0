#include "MappedStretchReference.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include <unistd.h>

#include "BlankMap.h"
#include "CommonNumber.h"
#include "Errors.h"
#include "FloatItem.h"

namespace corvan::reference {

namespace {

constexpr char kCtrlZ = 0x1A;

// What a chunk must have readable after it, zeros: for the blank map, and
// for the short cut, whose runs of digits the zeros end.
constexpr size_t kPadding = std::max(common_number::kPadding, BlankMap::kReadPast);

// The stretch's bytes a chunk at a time, each with its blank map.  The
// buffer holds the two maps, room the short cut may read before the chunk,
// then the chunk and its padding.
class Chunks {
 public:
  Chunks(int fd, Stretch stretch, char* buffer, size_t chunkSize)
      : fd_(fd),
        next_(stretch.begin),
        stop_(stretch.end),
        starts_(reinterpret_cast<uint64_t*>(buffer)),
        ends_(starts_ + BlankMap::WordsFor(chunkSize)),
        data_(reinterpret_cast<char*>(ends_ + BlankMap::WordsFor(chunkSize)) +
              common_number::kPaddingBefore),
        chunkSize_(chunkSize),
        end_(data_) {
    std::memset(data_ - common_number::kPaddingBefore, 0, common_number::kPaddingBefore);
  }

  static size_t BufferSize(size_t chunkSize) {
    return 2 * sizeof(uint64_t) * BlankMap::WordsFor(chunkSize) + common_number::kPaddingBefore +
           chunkSize + kPadding;
  }

  const char* begin() const { return data_; }
  const char* end() const { return end_; }
  // No byte of the stretch follows the current chunk.
  bool last() const { return ctrlZ_ || next_ >= stop_; }
  bool ctrlZ() const { return ctrlZ_; }

  // Reads the next chunk, cut at a Ctrl-Z; false when it holds nothing, as
  // the stretch is done.
  bool Refill() {
    if (last()) {
      end_ = data_;
      return false;
    }
    const size_t want = static_cast<size_t>(std::min<off_t>(stop_ - next_, chunkSize_));
    size_t got = 0;
    while (got < want) {
      const ssize_t n = ::pread(fd_, data_ + got, want - got, next_ + static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw DataFormatError(std::string("read failed: ") + std::strerror(errno));
      if (n == 0) throw DataFormatError("the file changed while it was read");
      got += static_cast<size_t>(n);
    }
    next_ += static_cast<off_t>(want);
    end_ = data_ + want;
    if (const void* z = std::memchr(data_, kCtrlZ, want)) {
      end_ = static_cast<const char*>(z);
      ctrlZ_ = true;
    }
    std::memset(data_ + (end_ - data_), 0, kPadding);
    return end_ != data_;
  }

  // The tokens of [from, end()).
  TokenWalk Map(const char* from) {
    const size_t length = static_cast<size_t>(end_ - from);
    BlankMap::Map(from, length, starts_, ends_);
    return TokenWalk(starts_, ends_, BlankMap::WordsFor(length));
  }

 private:
  int fd_;
  off_t next_;
  off_t stop_;
  uint64_t* starts_;
  uint64_t* ends_;
  char* data_;
  size_t chunkSize_;
  const char* end_;
  bool ctrlZ_ = false;
};

// Takes the items of a token that runs to the end of the chunk, the last one
// across as many chunks as it needs, and returns where the text goes on.
template <class Sink>
[[gnu::noinline]] const char* TakeItemsAcross(Chunks& in, const char* p, FloatItem& item,
                                              Sink& sink) {
  for (;;) {
    item.Reset();
    bool refilled = false;
    for (;;) {
      p = item.Feed(p, in.end());
      if (p != in.end() || in.last()) break;
      refilled = true;
      const bool more = in.Refill();
      p = in.begin();
      if (!more) break;
    }
    sink.Item(item);
    // Still in the first chunk, p is inside the token: "1-2" holds two items.
    if (refilled || p == in.end()) return p;
  }
}

// The items of the token [p, stop) that the short cut refused, one by one.
template <class Sink>
[[gnu::noinline]] void ItemsOfToken(const char* p, const char* stop, FloatItem& item, Sink& sink) {
  for (const char* q = p; q != stop;) {
    item.Reset();
    q = item.Feed(q, stop);
    sink.Item(item);
  }
}

// Hands every item of the stretch to sink: first each token [p, stop) whole
// to sink.Common, which takes it when it is one number of the common shape
// (CommonNumber.h) and refuses it (false) otherwise; then the items of each
// token refused, one by one, to sink.Item.  The tokens come from the blank
// map, so the short cut only has to confirm that the number ends where the
// token does.
//
// The sink works on a copy of its own whose address never leaves this
// function, so that it stays in registers and its count does not go
// through memory from one number to the next; the rare paths are calls
// that take the caller's sink, brought up to date before and read back
// after.  (No caller reads a sink that threw.)
template <class Sink>
void ScanItems(Chunks& in, Sink& caller) {
  Sink sink = caller;
  FloatItem item;
  if (!in.Refill()) return;
  const char* base = in.begin();
  for (;;) {
    TokenWalk tokens = in.Map(base);
    const char* next = nullptr;  // where a token that ran on left the text
    const char* const chunkEnd = in.end();
    size_t begin, end;
    while (tokens.Next(begin, end)) {
      const char* const p = base + begin;
      const char* const stop = base + end;
      if (stop == chunkEnd && !in.last()) [[unlikely]] {
        caller = sink;
        next = TakeItemsAcross(in, p, item, caller);
        sink = caller;
        break;
      }
      if (sink.Common(p, stop)) [[likely]]
        continue;
      caller = sink;
      ItemsOfToken(p, stop, item, caller);
      sink = caller;
    }
    if (next) {
      base = next;
    } else {
      if (!in.Refill()) break;
      base = in.begin();
    }
  }
  caller = sink;
}

struct Counter {
  int64_t numbers = 0;
  bool Common(const char* p, const char* stop) {
    if (common_number::IsPlainDecimal(p, stop)) {
      ++numbers;
      return true;
    }
    common_number::CommonShape shape;
    if (!common_number::ScanCommon(p, shape) || shape.end != stop) return false;
    float value;
    if (shape.magnitude > common_number::kSafeMagnitude &&
        !common_number::ConvertCommon(p, stop, value)) {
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
  bool Common(const char* p, const char* stop) {
    float value;
    if (common_number::ConvertPlainDecimal(p, stop, value)) [[likely]] {
      Store(value);
      return true;
    }
    const std::optional<float> other = CommonOtherwise(p, stop);
    if (!other) return false;
    Store(*other);
    return true;
  }
  // Apart from the plain decimal, whose value then stays in a register:
  // fast_float takes the address of its own.
  [[gnu::noinline]] static std::optional<float> CommonOtherwise(const char* p, const char* stop) {
    float value;
    if (!common_number::ConvertCommon(p, stop, value)) return std::nullopt;
    return value;
  }
  void Item(const FloatItem& item) { Store(item.Finish()); }
};

}  // namespace

StretchCount MappedCountStretch(int fd, Stretch stretch, size_t chunkSize) {
  const auto buffer = std::make_unique<char[]>(Chunks::BufferSize(chunkSize));
  Chunks in(fd, stretch, buffer.get(), chunkSize);
  Counter counter;
  ScanItems(in, counter);
  return {counter.numbers, in.ctrlZ()};
}

StretchCount MappedConvertWholeStretch(int fd, Stretch stretch, size_t chunkSize, float* x,
                                       float* y) {
  const auto buffer = std::make_unique<char[]>(Chunks::BufferSize(chunkSize));
  Chunks in(fd, stretch, buffer.get(), chunkSize);
  Converter converter{{x, y}, 0, MostNumbers(stretch)};
  ScanItems(in, converter);
  return {converter.next, in.ctrlZ()};
}

}  // namespace corvan::reference
