#include "TextReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "CommonNumber.h"
#include "Errors.h"
#include "PairLoad.h"
#include "ReservedColumn.h"
#include "RunInParallel.h"
#include "TextStretch.h"

namespace corvan {

namespace {

// Below this a second thread costs more than it saves.
constexpr off_t kSplitSize = off_t{1} << 20;
constexpr int kParts = 2;

// The first blank at or after offset at, or size when none follows.  A
// file that shrinks meanwhile ends the search; the counting pass then finds
// it short.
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

// The converting pass writes each column whole, front to back: in large
// pages that costs one fault per 2 MiB instead of one per 4 KiB.  Only whole
// large pages inside the column are asked for, so nothing beyond it grows;
// where the system has no large pages the hint changes nothing.
void PreferLargePages(float* column, int64_t count) {
  constexpr uintptr_t kLargePage = uintptr_t{1} << 21;
  const uintptr_t begin =
      (reinterpret_cast<uintptr_t>(column) + kLargePage - 1) & ~(kLargePage - 1);
  const uintptr_t end = reinterpret_cast<uintptr_t>(column + count) & ~(kLargePage - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// Parts of about equal size, each ending where a blank begins, so that no
// item is cut between two of them.
std::vector<Stretch> Split(int fd, off_t size, int parts) {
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

// Copies count values from column `from` at value `source` to column `to`
// at value `place`, front to back a block at a time, and gives back the
// pages of `from` the copy has passed that lie at or beyond keep.  The
// ranges must not overlap.
void CopyForgetting(ReservedColumn& from, int64_t source, ReservedColumn& to, int64_t place,
                    int64_t count, int64_t keep) {
  constexpr int64_t kBlock = int64_t{1} << 18;  // values: 1 MiB
  for (int64_t begin = 0; begin < count; begin += kBlock) {
    const int64_t end = std::min(begin + kBlock, count);
    std::memcpy(to.Data() + place + begin, from.Data() + source + begin,
                static_cast<size_t>(end - begin) * sizeof(float));
    from.Forget(static_cast<size_t>(std::max(source + begin, keep)),
                static_cast<size_t>(source + end));
  }
}

// Moves the count numbers a part read into its room, at value room of the
// columns (number k at room + k / 2 of x when k is even, of y when odd), to
// their places as numbers first, first + 1, ... of the file (number i at
// i / 2 of x or y), and gives back the room's pages beyond the file's last
// value, keep.
// When the first number is odd the part's x values become y values and
// its y values x values, one place on.
void FollowOn(ReservedColumn& x, ReservedColumn& y, int64_t room, int64_t count, int64_t first,
              int64_t keep) {
  const int64_t evens = (count + 1) / 2;  // numbers 0, 2, 4, ... of the part
  const int64_t odds = count / 2;
  const int64_t place = first / 2;
  const bool swap = first % 2 != 0;
  ReservedColumn& evenTo = swap ? y : x;
  ReservedColumn& oddTo = swap ? x : y;
  const int64_t oddPlace = place + (swap ? 1 : 0);
  if (place + evens <= room && oddPlace + odds <= room) {
    // The places end before the room begins: the usual case, where numbers
    // are longer than a byte or two, and the two columns go side by side.
    const std::function<void()> jobs[] = {
        [&] { CopyForgetting(x, room, evenTo, place, evens, keep); },
        [&] { CopyForgetting(y, room, oddTo, oddPlace, odds, keep); }};
    RunInParallel(jobs);
    return;
  }
  // Places and room overlap.  Every place still lies before its room (a
  // part's room begins after all the values the parts before it could
  // hold), so walking forward a pair at a time reads each value before
  // anything is written over it.  What lies beyond keep goes back when the
  // columns are kept.
  float* const xs = x.Data();
  float* const ys = y.Data();
  float* const evenColumn = evenTo.Data();
  float* const oddColumn = oddTo.Data();
  for (int64_t j = 0; j < evens; ++j) {
    const float even = xs[room + j];
    if (j < odds) {
      const float odd = ys[room + j];
      oddColumn[oddPlace + j] = odd;
    }
    evenColumn[place + j] = even;
  }
}

// Both passes over the same parts, each part on its own thread.  The
// failures of a part after one that ended at a Ctrl-Z do not count: the
// file ended before them.
class PartedRead {
 public:
  explicit PartedRead(const TextReadLayout& layout) : layout_(layout) {}

  int64_t Count(int fd, off_t size) {
    Prepare(fd, size);
    std::vector<StretchCount> counts(stretches_.size());
    RunEach([&](size_t i) {
      counts[i] = CountStretch(fd, stretches_[i], buffers_[i].get(), chunkSize_);
    });
    return Tally(counts);
  }

  // The one pass: each part reads into room of its own in reserved
  // columns, as many values from the part before as that part could hold
  // at most, and each part after the first then moves down to follow the
  // one before.  Only the pages written take memory, and the room a part
  // leaves behind is given back as it is left.
  std::optional<FilledColumns> ReadOnce(int fd, off_t size) {
    Prepare(fd, size);
    std::vector<int64_t> rooms;  // where each part's room begins, in values
    int64_t room = 0;
    for (const Stretch& stretch : stretches_) {
      rooms.push_back(room);
      room += (MostNumbers(stretch) + 1) / 2;
    }
    std::optional<ReservedColumn> x, y;
    try {
      x.emplace(static_cast<size_t>(room));
      y.emplace(static_cast<size_t>(room));
    } catch (const std::bad_alloc&) {
      return std::nullopt;
    }
    std::vector<StretchCount> counts(stretches_.size());
    RunEach([&](size_t i) {
      counts[i] = ConvertWholeStretch(fd, stretches_[i], buffers_[i].get(), chunkSize_,
                                      x->Data() + rooms[i], y->Data() + rooms[i]);
    });
    buffers_.clear();
    const int64_t numbers = Tally(counts);
    for (size_t i = 1; i < firsts_.size(); ++i) {
      FollowOn(*x, *y, rooms[i], numbers_[i], firsts_[i], numbers / 2 + 1);
    }
    return FilledColumns{numbers, x->Keep(static_cast<size_t>(numbers / 2)),
                         y->Keep(static_cast<size_t>(numbers / 2))};
  }

  void Convert(int fd, float* x, float* y, int64_t numbers) {
    PreferLargePages(x, numbers / 2);
    PreferLargePages(y, numbers / 2);
    RunEach([&](size_t i) {
      ConvertStretch(fd, stretches_[i], buffers_[i].get(), chunkSize_, x, y, firsts_[i],
                     numbers_[i]);
    });
    for (const std::exception_ptr& error : errors_) {
      if (error) std::rethrow_exception(error);
    }
  }

 private:
  void Prepare(int fd, off_t size) {
    buffers_.clear();
    const int parts = layout_.parts > 0 ? layout_.parts : size >= kSplitSize ? kParts : 1;
    stretches_ = Split(fd, size, parts);
    // A small file needs no more than its own size.
    chunkSize_ = std::min(layout_.chunkSize, static_cast<size_t>(std::max<off_t>(size, 1)));
    for (size_t i = 0; i < stretches_.size(); ++i) {
      buffers_.push_back(std::make_unique_for_overwrite<char[]>(StretchBufferSize(chunkSize_)));
    }
  }

  // Where each part's numbers begin, up to the part that ended at a
  // Ctrl-Z: what comes after it is not in the file.  Throws the first
  // failure among those parts.
  int64_t Tally(const std::vector<StretchCount>& counts) {
    int64_t total = 0;
    for (size_t i = 0; i < stretches_.size(); ++i) {
      if (errors_[i]) std::rethrow_exception(errors_[i]);
      firsts_.push_back(total);
      numbers_.push_back(counts[i].numbers);
      total += counts[i].numbers;
      if (counts[i].ctrlZ) break;
    }
    stretches_.resize(firsts_.size());
    return total;
  }

  // Runs job(i) for every part at once, keeping what each throws.
  void RunEach(const std::function<void(size_t)>& job) {
    errors_.assign(stretches_.size(), nullptr);
    std::vector<std::function<void()>> jobs;
    for (size_t i = 0; i < stretches_.size(); ++i) {
      jobs.push_back([&, i] {
        try {
          job(i);
        } catch (...) {
          errors_[i] = std::current_exception();
        }
      });
    }
    RunInParallel(jobs);
  }

  TextReadLayout layout_;
  size_t chunkSize_ = 0;
  std::vector<Stretch> stretches_;
  std::vector<std::unique_ptr<char[]>> buffers_;
  std::vector<std::exception_ptr> errors_;
  std::vector<int64_t> firsts_;   // the number each part starts at
  std::vector<int64_t> numbers_;  // and how many it holds
};

}  // namespace

bool ReadTextData(WindowState& state, UiHost& host, const std::string& path,
                  const TextReadLayout& layout) {
  PartedRead read(layout);
  return LoadTextPairs(
      state, host, path, [&](int fd, off_t size) { return read.Count(fd, size); },
      [&](int fd, float* x, float* y, int64_t numbers) { read.Convert(fd, x, y, numbers); },
      [&](int fd, off_t size) { return read.ReadOnce(fd, size); });
}

bool ReadTextData(WindowState& state, UiHost& host, const std::string& path) {
  return ReadTextData(state, host, path, TextReadLayout{});
}

}  // namespace corvan
