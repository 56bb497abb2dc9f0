#include "DelimitedReader.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "CommonNumber.h"
#include "DelimitedRecord.h"
#include "Errors.h"
#include "PairLoad.h"
#include "PiecedRead.h"
#include "PlainPair.h"
#include "ReservedColumn.h"
#include "RunInParallel.h"
#include "TextStretch.h"

namespace corvan {

namespace {

// Below this a second thread costs more than it saves.
constexpr off_t kSplitSize = off_t{1} << 20;
constexpr int kParts = 2;
// The one pass's pieces, as the text reader's (TextReader.cpp).
constexpr off_t kPieceSize = off_t{1} << 20;

// A piece that may have begun inside a quoted field: what it holds is
// known only when read from the data's start.
struct Unsure {};

constexpr char kSeparators[] = {',', ';', '\t'};

// Reads all of [at, at + want) or throws: a file shorter than its size said
// has changed while it was read.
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

// The bytes of [begin, end) of a file a chunk at a time, in a buffer of
// BufferSize(chunkSize) bytes, with the room before and the zeros after
// that the short cut of CommonNumber.h reads.
class Chunks {
 public:
  static size_t BufferSize(size_t chunkSize) {
    return common_number::kPaddingBefore + std::max<size_t>(chunkSize, 1) + common_number::kPadding;
  }

  Chunks(int fd, Stretch stretch, size_t chunkSize, char* buffer)
      : fd_(fd),
        next_(stretch.begin),
        stop_(stretch.end),
        chunkSize_(std::max<size_t>(chunkSize, 1)),
        data_(buffer + common_number::kPaddingBefore),
        end_(data_) {
    std::memset(buffer, 0, common_number::kPaddingBefore);
  }

  const char* begin() const { return data_; }
  const char* end() const { return end_; }

  // Reads the next chunk; false when the stretch is done.
  bool Refill() {
    if (next_ >= stop_) return false;
    const size_t want = static_cast<size_t>(std::min<off_t>(stop_ - next_, chunkSize_));
    ReadFully(fd_, data_, want, next_);
    next_ += static_cast<off_t>(want);
    end_ = data_ + want;
    std::memset(data_ + want, 0, common_number::kPadding);
    return true;
  }

 private:
  int fd_;
  off_t next_;
  off_t stop_;
  size_t chunkSize_;
  char* data_;
  const char* end_;
};

// The first data line: where it begins, its number, its separator.
struct DataStart {
  bool found = false;
  off_t offset = 0;
  int64_t line = 1;
  char separator = ',';
};

// The first line, after a byte-order mark, whose first two fields are
// numbers with one of the separators; each line is tried with all three
// side by side, so no line is held however long it is.
DataStart FindDataStart(int fd, off_t size, size_t chunkSize) {
  off_t from = 0;
  if (size >= 3) {
    char mark[3];
    ReadFully(fd, mark, 3, 0);
    if (std::memcmp(mark, "\xEF\xBB\xBF", 3) == 0) from = 3;
  }
  DelimitedRecord probes[] = {{',', DelimitedRecord::Ends::OneLine},
                              {';', DelimitedRecord::Ends::OneLine},
                              {'\t', DelimitedRecord::Ends::OneLine}};
  DataStart start;
  start.offset = from;
  off_t offset = from;  // of the chunk's first byte
  bool lineHasBytes = false;
  // Whether the line just ended is a data line; sets start if so.
  const auto decide = [&] {
    for (size_t i = 0; i < std::size(probes); ++i) {
      if (probes[i].verdict() == DelimitedRecord::Verdict::kPair) {
        start.found = true;
        start.separator = kSeparators[i];
        return true;
      }
    }
    for (DelimitedRecord& probe : probes) probe.Reset();
    return false;
  };
  const auto buffer = std::make_unique_for_overwrite<char[]>(Chunks::BufferSize(chunkSize));
  Chunks in(fd, {from, size}, chunkSize, buffer.get());
  while (in.Refill()) {
    const char* p = in.begin();
    while (p != in.end()) {
      const auto* lineEnd =
          static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(in.end() - p)));
      const char* const stop = lineEnd != nullptr ? lineEnd + 1 : in.end();
      for (DelimitedRecord& probe : probes) probe.Feed(p, stop);
      lineHasBytes = lineEnd == nullptr;
      p = stop;
      if (lineEnd != nullptr) {
        if (decide()) return start;
        ++start.line;
        start.offset = offset + (p - in.begin());
      }
    }
    offset += in.end() - in.begin();
  }
  if (lineHasBytes) {
    for (DelimitedRecord& probe : probes) probe.Finish();
    decide();
  }
  return start;
}

// The first byte after the line end at or after offset at, or size.
off_t AfterLineEnd(int fd, off_t at, off_t size) {
  char window[4096];
  while (at < size) {
    const size_t want = static_cast<size_t>(std::min<off_t>(size - at, sizeof window));
    ssize_t n;
    do n = ::pread(fd, window, want, at);
    while (n < 0 && errno == EINTR);
    if (n <= 0) return size;
    if (const void* end = std::memchr(window, '\n', static_cast<size_t>(n))) {
      return at + (static_cast<const char*>(end) - window) + 1;
    }
    at += n;
  }
  return size;
}

// The data in parts of about equal size, each but the last ending after a
// line end.
std::vector<Stretch> SplitAtLineEnds(int fd, Stretch data, int parts) {
  std::vector<Stretch> stretches;
  off_t begin = data.begin;
  const off_t length = data.end - data.begin;
  for (int k = 1; k < parts; ++k) {
    const off_t end = AfterLineEnd(fd, std::max(begin, data.begin + length / parts * k), data.end);
    stretches.push_back({begin, end});
    begin = end;
  }
  stretches.push_back({begin, data.end});
  return stretches;
}

// The most pairs a part can hold: a pair takes a digit, a separator and a
// digit, and a line end unless it is the last.
int64_t MostPairs(Stretch stretch) { return (stretch.end - stretch.begin + 1) / 4; }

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

// The short cut for a line that is what nearly every data line is: two
// numbers apart by the separator, then the line end or more fields that
// hold no quote.  Leaves every other line, untouched, for DelimitedRecord,
// which reads whatever the short cut takes to the same values: both
// converters refuse a field that is not one whole number.  Sets next to
// the byte after the line end.
bool PlainLine(const char* p, const char* end, char separator, bool quotes, float& x, float& y,
               const char*& next) {
  const char *xBegin, *xEnd, *xAfter;
  if (!PlainField(p, separator, xBegin, xEnd, xAfter) || *xAfter != separator) return false;
  const char *yBegin, *yEnd, *e;
  if (!PlainField(xAfter + 1, separator, yBegin, yEnd, e)) return false;
  if (*e == '\n') {
    next = e + 1;
  } else if (*e == '\r' && e[1] == '\n') {
    next = e + 2;
  } else if (*e == separator && !quotes) {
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

// Reads the records of a part, which is taken to begin a record, into sink
// until the first bad one, through buffer (Chunks::BufferSize).  The
// part's last record, when the part ends the file, may end without a line
// end.
PartRead ReadPart(int fd, Stretch part, bool endsFile, char separator, size_t chunkSize,
                  char* buffer, PairSink& sink) {
  PartRead result;
  const int64_t first = sink.next;
  Chunks in(fd, part, chunkSize, buffer);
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
    const bool quotes = std::memchr(p, '"', static_cast<size_t>(end - p)) != nullptr;
    if (open) {
      p = record.Feed(p, end);
      if (record.verdict() == DelimitedRecord::Verdict::kOpen) continue;
      open = false;
      if (!settle(true)) return result;
    }
    while (p != end) {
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
      if (!settle(true)) return result;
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
      if (!settle(false)) return result;
    }
  }
  result.pairs = sink.next - first;
  return result;
}

class DelimitedRead {
 public:
  explicit DelimitedRead(const DelimitedReadLayout& layout) : layout_(layout) {}

  // The one pass: pieces of about a megabyte taken by the threads in turn
  // (PiecedRead.h), so that only the data set's own columns take fresh
  // memory.  A piece is taken to begin a record; when one holds a bad
  // record or ends inside a quoted field, that may be only because the
  // piece before it ended inside one, and the data are read again on one
  // thread, which also counts the lines up to the bad record.
  std::optional<FilledColumns> ReadOnce(int fd, off_t size) {
    if (!Prepare(fd, size)) return FilledColumns{};
    const int64_t pieces = layout_.parts > 0
                               ? layout_.parts
                               : std::max<int64_t>(1, (data_.end - data_.begin) / kPieceSize);
    const char separator = start_.separator;
    const size_t chunkSize = layout_.chunkSize;
    const PieceReader reader{
        [](Stretch piece) { return 2 * MostPairs(piece); }, Chunks::BufferSize(chunkSize),
        [&](int from, Stretch piece, char* buffer, float* x, float* y) {
          PairSink sink{x, y, 0, MostPairs(piece)};
          const PartRead read =
              ReadPart(from, piece, piece.end == data_.end, separator, chunkSize, buffer, sink);
          if (read.bad || read.endsInQuote) throw Unsure();
          return StretchCount{2 * read.pairs, false};
        }};
    try {
      return ReadPieces(fd, SplitAtLineEnds(fd, data_, static_cast<int>(pieces)), reader, kParts);
    } catch (const Unsure&) {
    }
    parts_ = {data_};
    std::optional<ReservedColumn> x, y;
    try {
      x.emplace(static_cast<size_t>(MostPairs(data_)));
      y.emplace(static_cast<size_t>(MostPairs(data_)));
    } catch (const std::bad_alloc&) {
      return std::nullopt;
    }
    Run(fd, [&](size_t) { return PairSink{x->Data(), y->Data(), 0, MostPairs(data_)}; });
    const int64_t pairs = reads_[0].pairs;
    return FilledColumns{2 * pairs, x->Keep(static_cast<size_t>(pairs)),
                         y->Keep(static_cast<size_t>(pairs))};
  }

  int64_t Count(int fd, off_t size) {
    if (!Prepare(fd, size)) return 0;
    Run(fd, [](size_t) { return PairSink{}; });
    int64_t pairs = 0;
    for (const PartRead& read : reads_) {
      firsts_.push_back(pairs);
      pairs += read.pairs;
    }
    return 2 * pairs;
  }

  void Convert(int fd, float* x, float* y, int64_t numbers) {
    if (numbers == 0) return;
    const std::vector<PartRead> counted = reads_;
    Run(fd, [&](size_t i) {
      if (i >= counted.size()) throw DataFormatError("the file changed while it was read");
      return PairSink{x, y, firsts_[i], firsts_[i] + counted[i].pairs};
    });
    for (size_t i = 0; i < parts_.size(); ++i) {
      if (reads_.size() != counted.size() || reads_[i].pairs != counted[i].pairs) {
        throw DataFormatError("the file changed while it was read");
      }
    }
  }

 private:
  // Finds the data and cuts them into parts; false when there are none.
  bool Prepare(int fd, off_t size) {
    const DataStart start = FindDataStart(fd, size, layout_.chunkSize);
    if (!start.found) return false;
    start_ = start;
    data_ = {start.offset, size};
    const int parts = layout_.parts > 0                       ? layout_.parts
                      : data_.end - data_.begin >= kSplitSize ? kParts
                                                              : 1;
    parts_ = SplitAtLineEnds(fd, data_, parts);
    return true;
  }

  // Reads every part, side by side, each into the sink sinkFor gives it,
  // and throws the first failure among them in the file's order.  A part
  // that ends inside a quoted field leaves the one after it begun in the
  // wrong place: then the data are read again as one part, into the first
  // part's sink.
  void Run(int fd, const std::function<PairSink(size_t)>& sinkFor) {
    reads_.assign(parts_.size(), PartRead{});
    std::vector<std::function<void()>> jobs;
    for (size_t i = 0; i < parts_.size(); ++i) {
      jobs.push_back([&, i] {
        try {
          PairSink sink = sinkFor(i);
          const auto buffer =
              std::make_unique_for_overwrite<char[]>(Chunks::BufferSize(layout_.chunkSize));
          reads_[i] = ReadPart(fd, parts_[i], i + 1 == parts_.size(), start_.separator,
                               layout_.chunkSize, buffer.get(), sink);
        } catch (...) {
          reads_[i].error = std::current_exception();
        }
      });
    }
    RunInParallel(jobs);
    int64_t lineEnds = 0;
    for (size_t i = 0; i < parts_.size(); ++i) {
      const PartRead& read = reads_[i];
      if (read.error) std::rethrow_exception(read.error);
      if (read.bad) {
        throw DataLineError(start_.line + lineEnds + read.lineEnds,
                            read.unclosed ? "a quoted field is never closed"
                                          : "the first two fields are not two numbers");
      }
      if (read.endsInQuote) {
        parts_ = {data_};
        return Run(fd, sinkFor);
      }
      lineEnds += read.lineEnds;
    }
  }

  DelimitedReadLayout layout_;
  DataStart start_;
  Stretch data_;
  std::vector<Stretch> parts_;
  std::vector<PartRead> reads_;
  std::vector<int64_t> firsts_;  // the pair each part starts at
};

}  // namespace

bool ReadDelimitedData(WindowState& state, UiHost& host, const std::string& path,
                       const DelimitedReadLayout& layout) {
  DelimitedRead read(layout);
  return LoadTextPairs(
      state, host, path, [&](int fd, off_t size) { return read.Count(fd, size); },
      [&](int fd, float* x, float* y, int64_t numbers) { read.Convert(fd, x, y, numbers); },
      [&](int fd, off_t size) { return read.ReadOnce(fd, size); });
}

bool ReadDelimitedData(WindowState& state, UiHost& host, const std::string& path) {
  return ReadDelimitedData(state, host, path, DelimitedReadLayout{});
}

}  // namespace corvan
