#include "TextStretch.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include <unistd.h>

#include "CommonNumber.h"
#include "Errors.h"
#include "FloatItem.h"
#include "PlainPair.h"

namespace corvan {

namespace {

constexpr char kCtrlZ = 0x1A;

// What a chunk must have readable after it, zeros: for the looks of
// PlainPair.h, and for the short cut, whose runs of digits the zeros end.
constexpr size_t kPadding = std::max(common_number::kPadding, plain_pair::kReadPast);

// The stretch's bytes a chunk at a time.  The buffer holds room the short
// cut may read before the chunk, then the chunk and its padding.
class Chunks {
 public:
  Chunks(int fd, Stretch stretch, char* buffer, size_t chunkSize)
      : fd_(fd),
        next_(stretch.begin),
        stop_(stretch.end),
        data_(buffer + common_number::kPaddingBefore),
        chunkSize_(chunkSize),
        end_(data_) {
    std::memset(buffer, 0, common_number::kPaddingBefore);
  }

  static size_t BufferSize(size_t chunkSize) {
    return common_number::kPaddingBefore + chunkSize + kPadding;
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

 private:
  int fd_;
  off_t next_;
  off_t stop_;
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

// The first byte at or after p that is no blank.  The zeros after a chunk
// end every run of blanks.
const char* SkipBlanks(const char* p) {
  while (common_number::IsBlank(*p)) ++p;
  return p;
}

// Hands every item of the stretch to sink, in order: two numbers at a time
// to sink.Pair where a line of the common shape allows (PlainPair.h);
// otherwise each token [p, stop) whole to sink.Common, which takes it when
// it is one number of the common shape (CommonNumber.h) and refuses it
// (false) otherwise; then the items of each token refused, one by one, to
// sink.Item.  Each look finds where the text goes on from the blanks it
// has seen, so the next look need not wait for the conversion.
//
// The sink works on a copy of its own whose address never leaves this
// function, so that it stays in registers and its count does not go
// through memory from one number to the next; the rare paths are calls
// that take the caller's sink, brought up to date before and read back
// after.  (No caller reads a sink that threw.)
template <class Sink>
[[gnu::always_inline]] inline void ScanItemsHere(Chunks& in, Sink& caller) {
  Sink sink = caller;
  FloatItem item;
  if (!in.Refill()) return;
  const char* p = SkipBlanks(in.begin());
  for (;;) {
    const char* const chunkEnd = in.end();
    bool ranOn = false;  // a token ran on into the next chunk, now read
    while (p < chunkEnd) {
      float first, second;
      ptrdiff_t step;
      if (plain_pair::ReadPlainPair(p, first, second, step)) [[likely]] {
        sink.Pair(first, second);
        p += step;
        continue;
      }
      // The token at p alone.  A blank among its first 16 bytes lies
      // within the chunk, as the zeros after it are none.
      const char* stop = p + plain_pair::TokenLength(p);
      if (stop - p == 16) {
        if (stop >= chunkEnd) stop = chunkEnd;
        while (stop != chunkEnd && !common_number::IsBlank(*stop)) ++stop;
      }
      if (stop == chunkEnd && !in.last()) [[unlikely]] {
        caller = sink;
        p = SkipBlanks(TakeItemsAcross(in, p, item, caller));
        sink = caller;
        ranOn = true;
        break;
      }
      if (!sink.Common(p, stop)) [[unlikely]] {
        caller = sink;
        ItemsOfToken(p, stop, item, caller);
        sink = caller;
      }
      p = SkipBlanks(stop);
    }
    if (ranOn) continue;
    if (!in.Refill()) break;
    p = SkipBlanks(in.begin());
  }
  caller = sink;
}

// The same walk built for processors with AVX2 and BMI2: the same
// instructions' results, in fewer of them (three-operand forms, the bit
// operations of BMI), chosen at run time as the shipped build assumes SSE2
// only.
template <class Sink>
[[gnu::target("avx2,bmi,bmi2")]] [[gnu::noinline]] void ScanItemsWide(Chunks& in, Sink& caller) {
  ScanItemsHere(in, caller);
}

template <class Sink>
void ScanItems(Chunks& in, Sink& caller, WalkRoute route) {
#if defined(__x86_64__)
  if (WideWalk(route)) {
    ScanItemsWide(in, caller);
    return;
  }
#endif
  ScanItemsHere(in, caller);
}

struct Counter {
  int64_t numbers = 0;
  void Pair(float, float) { numbers += 2; }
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
  // Where a piece begins at an odd number, its pairs stand across two rows.
  void Pair(float first, float second) {
    if (stop - next < 2) [[unlikely]] {
      Store(first);
      Store(second);
      return;
    }
    const int64_t row = next >> 1;
    if (next & 1) {
      columns[1][row] = first;
      columns[0][row + 1] = second;
    } else {
      columns[0][row] = first;
      columns[1][row] = second;
    }
    next += 2;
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

// The first blank at or after offset at, or size when none follows.
off_t BlankFrom(int fd, off_t at, off_t size) {
  char window[4096];
  while (at < size) {
    const size_t want = static_cast<size_t>(std::min<off_t>(size - at, sizeof window));
    const ssize_t n = ::pread(fd, window, want, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return size;
    const char* blank = std::find_if(window, window + n, common_number::IsBlank);
    if (blank != window + n) return at + (blank - window);
    at += n;
  }
  return size;
}

}  // namespace

std::vector<Stretch> SplitAtBlanks(int fd, off_t size, int parts) {
  std::vector<Stretch> stretches;
  off_t begin = 0;
  for (int k = 1; k < parts; ++k) {
    const off_t end = BlankFrom(fd, std::max(begin, size / parts * k), size);
    stretches.push_back({begin, end});
    begin = end;
  }
  stretches.push_back({begin, size});
  return stretches;
}

bool WideWalk(WalkRoute route) {
#if defined(__x86_64__)
  static const bool wide = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2");
  return wide && route == WalkRoute::kFastest;
#else
  (void)route;
  return false;
#endif
}

int64_t MostNumbers(Stretch stretch) { return (stretch.end - stretch.begin + 1) / 2; }

size_t StretchBufferSize(size_t chunkSize) { return Chunks::BufferSize(chunkSize); }

StretchCount CountStretch(int fd, Stretch stretch, char* buffer, size_t chunkSize,
                          WalkRoute route) {
  Chunks in(fd, stretch, buffer, chunkSize);
  Counter counter;
  ScanItems(in, counter, route);
  return {counter.numbers, in.ctrlZ()};
}

void ConvertStretch(int fd, Stretch stretch, char* buffer, size_t chunkSize, float* x, float* y,
                    int64_t first, int64_t expected, WalkRoute route) {
  Chunks in(fd, stretch, buffer, chunkSize);
  Converter converter{{x, y}, first, first + expected};
  ScanItems(in, converter, route);
  if (converter.next != converter.stop) throw DataFormatError("the file changed while it was read");
}

StretchCount ConvertWholeStretch(int fd, Stretch stretch, char* buffer, size_t chunkSize, float* x,
                                 float* y, WalkRoute route) {
  Chunks in(fd, stretch, buffer, chunkSize);
  Converter converter{{x, y}, 0, MostNumbers(stretch)};
  ScanItems(in, converter, route);
  return {converter.next, in.ctrlZ()};
}

}  // namespace corvan
