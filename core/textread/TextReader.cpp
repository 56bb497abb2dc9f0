#include "TextReader.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "Errors.h"
#include "LargePages.h"
#include "PairLoad.h"
#include "PiecedRead.h"
#include "RunInParallel.h"
#include "TextStretch.h"

namespace corvan {

namespace {

// Below this a second thread costs more than it saves.
constexpr off_t kSplitSize = off_t{1} << 20;
constexpr int kParts = 2;
// The one pass's pieces: small enough that a piece's numbers wait for
// their place in the cache of the thread that read them, large enough that
// taking one costs nothing next to reading it.
constexpr size_t kPieceSize = size_t{1} << 20;

// A small file needs no chunk larger than itself.
size_t ChunkSizeFor(const TextReadLayout& layout, off_t size) {
  return std::min(layout.chunkSize, static_cast<size_t>(std::max<off_t>(size, 1)));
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
      counts[i] = CountStretch(fd, stretches_[i], buffers_[i].get(), chunkSize_, layout_.route);
    });
    return Tally(counts);
  }

  void Convert(int fd, float* x, float* y, int64_t numbers) {
    // Each column is written whole, front to back: in large pages that
    // costs one fault per 2 MiB instead of one per 4 KiB.
    AdviseLargePages(x, size_t(numbers / 2) * sizeof(float));
    AdviseLargePages(y, size_t(numbers / 2) * sizeof(float));
    RunEach([&](size_t i) {
      ConvertStretch(fd, stretches_[i], buffers_[i].get(), chunkSize_, x, y, firsts_[i],
                     numbers_[i], layout_.route);
    });
    for (const std::exception_ptr& error : errors_) {
      if (error) std::rethrow_exception(error);
    }
  }

 private:
  void Prepare(int fd, off_t size) {
    buffers_.clear();
    const int parts = layout_.parts > 0 ? layout_.parts : size >= kSplitSize ? kParts : 1;
    stretches_ = SplitAtBlanks(fd, size, parts);
    chunkSize_ = ChunkSizeFor(layout_, size);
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
      [&](int fd, off_t size) {
        return ReadInPieces(fd, size, ChunkSizeFor(layout, size), kPieceSize, layout.parts, kParts,
                            layout.route);
      });
}

bool ReadTextData(WindowState& state, UiHost& host, const std::string& path) {
  return ReadTextData(state, host, path, TextReadLayout{});
}

}  // namespace corvan
