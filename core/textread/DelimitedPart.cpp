#include "DelimitedPart.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <string>

#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "CommonNumber.h"
#include "DelimitedRecord.h"
#include "PlainPair.h"

namespace corvan {

namespace {

// What a chunk must have readable after it, zeros: for the look at a plain
// line, and for the short cut, whose runs of digits the zeros end.
constexpr size_t kPadding = std::max(common_number::kPadding, plain_pair::kReadPast);

[[gnu::always_inline]] inline bool ConvertField(const char* p, const char* end, float& value) {
  return common_number::ConvertPlainDecimal(p, end, value) ||
         common_number::ConvertCommon(p, end, value);
}

// Where the field at p ends, when a separator, a line end, a carriage
// return or a quote lies among its first 16 bytes: nearly every field of
// a data line, found in one look.  Otherwise the end of the number of the
// common shape that begins it (CommonNumber.h), or null.  Reads 16 bytes
// at p.
[[gnu::always_inline]] inline const char* FieldEnd(const char* p, char separator) {
#if defined(__SSE2__)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i stops = _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(separator)),
                   _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))),
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(v, _mm_set1_epi8('"'))));
  if (const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stops))) {
    return p + std::countr_zero(mask);
  }
#else
  (void)separator;
#endif
  common_number::CommonShape shape;
  return common_number::ScanCommon(p, shape) ? shape.end : nullptr;
}

// The field at p as the short cut takes it: [begin, end) a number's
// characters, unquoted or in quotes that hold nothing else, and after the
// byte that follows it (the closing quote's follower).  False for any
// other field, which DelimitedRecord then reads.
[[gnu::always_inline]] inline bool PlainField(const char* p, char separator, const char*& begin,
                                              const char*& end, const char*& after) {
  const bool quoted = *p == '"';
  begin = p + quoted;
  end = FieldEnd(begin, separator);
  if (end == nullptr || end == begin || (quoted && *end != '"')) return false;
  after = end + quoted;
  return true;
}

// Whether a chunk holds a quote, looked for the first time it is asked:
// most chunks are plain lines only, and are never asked.
class QuotesInChunk {
 public:
  QuotesInChunk(const char* begin, const char* end) : begin_(begin), end_(end) {}
  bool Any() {
    if (known_ < 0) {
      known_ = std::memchr(begin_, '"', static_cast<size_t>(end_ - begin_)) != nullptr;
    }
    return known_ != 0;
  }

 private:
  const char* begin_;
  const char* end_;
  int known_ = -1;
};

// The short cut for a line the look at a plain line leaves and nearly
// every other data line is: two numbers apart by the separator, then the
// line end or more fields that hold no quote.  Leaves every other line,
// untouched, for DelimitedRecord, which reads whatever the short cut takes
// to the same values: both converters refuse a field that is not one
// whole number.  Sets next to the byte after the line end.
bool PlainLine(const char* p, const char* end, char separator, QuotesInChunk& quotes, float& x,
               float& y, const char*& next) {
  const char *xBegin, *xEnd, *xAfter;
  if (!PlainField(p, separator, xBegin, xEnd, xAfter) || *xAfter != separator) return false;
  const char *yBegin, *yEnd, *e;
  if (!PlainField(xAfter + 1, separator, yBegin, yEnd, e)) return false;
  if (*e == '\n') {
    next = e + 1;
  } else if (*e == '\r' && e[1] == '\n') {
    next = e + 2;
  } else if (*e == separator && !quotes.Any()) {
    const void* lineEnd = std::memchr(e, '\n', static_cast<size_t>(end - e));
    if (lineEnd == nullptr) return false;
    next = static_cast<const char*>(lineEnd) + 1;
  } else {
    return false;
  }
  // The zeros after a chunk stop no field, so a field that runs to its end
  // is refused above: next lies within the chunk.  Two short plain
  // decimals are converted together.
  const auto length = [](const char* begin, const char* fieldEnd) {
    return static_cast<int>(std::min<ptrdiff_t>(fieldEnd - begin, 16));
  };
  return plain_pair::ConvertPlainTwo(xBegin, length(xBegin, xEnd), yBegin, length(yBegin, yEnd), x,
                                     y) ||
         (ConvertField(xBegin, xEnd, x) && ConvertField(yBegin, yEnd, y));
}

// Takes the plain lines from p on into sink, each in one look that also
// finds where the next one begins, and returns where the first line that
// is not plain begins, or end.  The sink works on a copy of its own that
// nothing else sees, so that its count and columns stay in registers from
// one line to the next.
[[gnu::always_inline]] inline const char* PlainLines(const char* p, const char* end, char separator,
                                                     PairSink& caller) {
  PairSink sink = caller;
  while (p != end) {
    float x, y;
    ptrdiff_t step;
    if (!plain_pair::ReadPlainDelimitedPair(p, separator, x, y, step)) break;
    sink.Put(x, y);
    p += step;
  }
  caller = sink;
  return p;
}

// ReadDelimitedPart's walk.  The sink works on a copy of its own here
// too: with the caller's, whose address is known outside, the compiler
// keeps more of the walk in memory (five instructions a line more).
[[gnu::always_inline]] inline PartRead ReadPartHere(int fd, Stretch part, bool endsFile,
                                                    char separator, size_t chunkSize, char* buffer,
                                                    PairSink& caller) {
  PairSink sink = caller;
  PartRead result;
  const int64_t first = sink.next;
  DelimitedChunks in(fd, part, chunkSize, buffer);
  DelimitedRecord record(separator, DelimitedRecord::Ends::AtRecordEnd);
  bool open = false;  // a record runs on into the next chunk
  // Takes the record just read; false when it is bad.
  const auto settle = [&](bool lineEnd) {
    switch (record.verdict()) {
      case DelimitedRecord::Verdict::kBad:
        result.bad = true;
        return false;
      case DelimitedRecord::Verdict::kPair:
        sink.Put(record.x(), record.y());
        break;
      default:
        break;
    }
    result.lineEnds += record.innerLineEnds() + (lineEnd ? 1 : 0);
    return true;
  };
  while (in.Refill()) {
    const char* p = in.begin();
    const char* const end = in.end();
    QuotesInChunk quotes(p, end);
    if (open) {
      p = record.Feed(p, end);
      if (record.verdict() == DelimitedRecord::Verdict::kOpen) continue;
      open = false;
      if (!settle(true)) {
        caller = sink;
        return result;
      }
    }
    while (p != end) {
      const int64_t before = sink.next;
      p = PlainLines(p, end, separator, sink);
      result.lineEnds += sink.next - before;
      if (p == end) break;
      float x, y;
      const char* next;
      if (PlainLine(p, end, separator, quotes, x, y, next)) {
        sink.Put(x, y);
        ++result.lineEnds;
        p = next;
        continue;
      }
      record.Reset();
      p = record.Feed(p, end);
      if (record.verdict() == DelimitedRecord::Verdict::kOpen) {
        open = true;
        break;
      }
      if (!settle(true)) {
        caller = sink;
        return result;
      }
    }
  }
  if (open) {
    if (!endsFile) {
      // A part ends after a line end, so the record runs on only when that
      // line end lies inside a quoted field: the next part began in one.
      result.endsInQuote = true;
    } else {
      record.Finish();
      result.unclosed = record.unclosed();
      if (!settle(false)) {
        caller = sink;
        return result;
      }
    }
  }
  result.pairs = sink.next - first;
  caller = sink;
  return result;
}

// The same walk built for processors with AVX2 and BMI2, as the text
// reader's (TextStretch.cpp), chosen at run time.
[[gnu::target("avx2,bmi,bmi2")]] [[gnu::noinline]] PartRead ReadPartWide(
    int fd, Stretch part, bool endsFile, char separator, size_t chunkSize, char* buffer,
    PairSink& sink) {
  return ReadPartHere(fd, part, endsFile, separator, chunkSize, buffer, sink);
}

}  // namespace

void ReadFully(int fd, char* to, size_t want, off_t at) {
  size_t got = 0;
  while (got < want) {
    const ssize_t n = ::pread(fd, to + got, want - got, at + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw DataFormatError(std::string("read failed: ") + std::strerror(errno));
    if (n == 0) throw DataFormatError("the file changed while it was read");
    got += static_cast<size_t>(n);
  }
}

size_t DelimitedChunks::BufferSize(size_t chunkSize) {
  return common_number::kPaddingBefore + std::max<size_t>(chunkSize, 1) + kPadding;
}

DelimitedChunks::DelimitedChunks(int fd, Stretch stretch, size_t chunkSize, char* buffer)
    : fd_(fd),
      next_(stretch.begin),
      stop_(stretch.end),
      chunkSize_(std::max<size_t>(chunkSize, 1)),
      data_(buffer + common_number::kPaddingBefore),
      end_(data_) {
  std::memset(buffer, 0, common_number::kPaddingBefore);
}

bool DelimitedChunks::Refill() {
  if (next_ >= stop_) return false;
  const size_t want = static_cast<size_t>(std::min<off_t>(stop_ - next_, chunkSize_));
  ReadFully(fd_, data_, want, next_);
  next_ += static_cast<off_t>(want);
  end_ = data_ + want;
  std::memset(data_ + want, 0, kPadding);
  return true;
}

PartRead ReadDelimitedPart(int fd, Stretch part, bool endsFile, char separator, size_t chunkSize,
                           char* buffer, PairSink& sink, WalkRoute route) {
#if defined(__x86_64__)
  if (WideWalk(route)) {
    return ReadPartWide(fd, part, endsFile, separator, chunkSize, buffer, sink);
  }
#endif
  return ReadPartHere(fd, part, endsFile, separator, chunkSize, buffer, sink);
}

}  // namespace corvan
