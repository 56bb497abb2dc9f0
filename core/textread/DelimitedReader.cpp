#include "DelimitedReader.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <unistd.h>

#include "DelimitedPart.h"
#include "DelimitedRecord.h"
#include "Errors.h"
#include "PairLoad.h"
#include "PiecedRead.h"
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
  const auto buffer =
      std::make_unique_for_overwrite<char[]>(DelimitedChunks::BufferSize(chunkSize));
  DelimitedChunks in(fd, {from, size}, chunkSize, buffer.get());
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
    const DelimitedPartReader readPart = PartReader();
    const WalkRoute route = layout_.route;
    const PieceReader reader{
        [](Stretch piece) { return 2 * MostPairs(piece); }, DelimitedChunks::BufferSize(chunkSize),
        [&](int from, Stretch piece, char* buffer, float* x, float* y) {
          PairSink sink{x, y, 0, MostPairs(piece)};
          const PartRead read = readPart(from, piece, piece.end == data_.end, separator, chunkSize,
                                         buffer, sink, route);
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
  DelimitedPartReader PartReader() const {
    return layout_.partReader != nullptr ? layout_.partReader : ReadDelimitedPart;
  }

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
          const auto buffer = std::make_unique_for_overwrite<char[]>(
              DelimitedChunks::BufferSize(layout_.chunkSize));
          reads_[i] = PartReader()(fd, parts_[i], i + 1 == parts_.size(), start_.separator,
                                   layout_.chunkSize, buffer.get(), sink, layout_.route);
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
