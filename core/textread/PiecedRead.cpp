#include "PiecedRead.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "ReservedColumn.h"
#include "RunInParallel.h"
#include "TextStretch.h"

namespace corvan {

namespace {

// The numbers of one piece as ConvertWholeStretch leaves them: number j of
// the piece in x[j / 2] when j is even, in y[j / 2] when odd.
struct SideBuffer {
  std::unique_ptr<float[]> x;
  std::unique_ptr<float[]> y;
};

// Moves the count numbers of a side buffer to their places in the columns
// as numbers first, first + 1, ... of the file (number i at i / 2 of x or
// y).  When first is odd the piece's x values are the file's y values and
// its y values x values, one place on.
void Place(const SideBuffer& side, int64_t count, int64_t first, float* x, float* y) {
  const int64_t evens = (count + 1) / 2;  // numbers 0, 2, 4, ... of the piece
  const int64_t odds = count / 2;
  const bool swap = first % 2 != 0;
  float* const evenTo = (swap ? y : x) + first / 2;
  float* const oddTo = (swap ? x : y) + first / 2 + (swap ? 1 : 0);
  std::memcpy(evenTo, side.x.get(), static_cast<size_t>(evens) * sizeof(float));
  std::memcpy(oddTo, side.y.get(), static_cast<size_t>(odds) * sizeof(float));
}

class PiecedRead {
 public:
  PiecedRead(int fd, const std::vector<Stretch>& stretches, const PieceReader& reader, int threads)
      : fd_(fd),
        reader_(reader),
        threads_(std::min(static_cast<size_t>(std::max(threads, 1)), stretches.size())),
        pieces_(stretches.size()),
        limit_(stretches.size()) {
    for (size_t k = 0; k < pieces_.size(); ++k) pieces_[k].stretch = stretches[k];
  }

  std::optional<FilledColumns> Run() {
    int64_t room = 0;  // the most values a column can take, all pieces together
    int64_t largest = 0;
    for (const Piece& piece : pieces_) {
      const int64_t most = (reader_.mostNumbers(piece.stretch) + 1) / 2;
      room += most;
      largest = std::max(largest, most);
    }
    std::optional<ReservedColumn> x, y;
    std::vector<std::unique_ptr<char[]>> chunks;
    try {
      x.emplace(static_cast<size_t>(room));
      y.emplace(static_cast<size_t>(room));
      // Two buffers a thread: one to read into while the one before waits
      // for its place.  Unwritten pages take no memory.
      for (size_t i = 0; i < 2 * threads_; ++i) {
        sides_.push_back({std::make_unique_for_overwrite<float[]>(static_cast<size_t>(largest)),
                          std::make_unique_for_overwrite<float[]>(static_cast<size_t>(largest))});
        free_.push_back(i);
      }
      for (size_t i = 0; i < threads_; ++i) {
        chunks.push_back(std::make_unique_for_overwrite<char[]>(reader_.bufferSize));
      }
    } catch (const std::bad_alloc&) {
      return std::nullopt;
    }
    x_ = x->Data();
    y_ = y->Data();
    std::vector<std::function<void()>> jobs;
    for (size_t i = 0; i < threads_; ++i) {
      jobs.push_back([this, chunk = chunks[i].get()] { Work(chunk); });
    }
    RunInParallel(jobs);
    sides_.clear();
    // The pieces in order, up to the one that ended the file: the first
    // failure among them is the file's.
    for (size_t k = 0; k < pieces_.size(); ++k) {
      const Piece& piece = pieces_[k];
      if (piece.error) std::rethrow_exception(piece.error);
      if (piece.ctrlZ) break;
    }
    if (failure_) std::rethrow_exception(failure_);
    return FilledColumns{placedNumbers_, x->Keep(static_cast<size_t>(placedNumbers_ / 2)),
                         y->Keep(static_cast<size_t>(placedNumbers_ / 2))};
  }

 private:
  struct Piece {
    Stretch stretch;
    bool read = false;
    int64_t numbers = 0;
    bool ctrlZ = false;
    std::exception_ptr error;
    size_t side = 0;  // the side buffer it is read into
    bool holdsSide = false;
  };

  // One thread: takes the next piece while there is one and a side buffer
  // is free, reads it, and then places every piece whose turn has come.
  // Whatever goes wrong (a lock that fails) stops the read, not the thread.
  void Work(char* chunk) {
    try {
      std::unique_lock lock(mutex_);
      for (;;) {
        freed_.wait(lock, [&] { return next_ >= limit_ || !free_.empty(); });
        if (next_ >= limit_) return;
        const size_t k = next_++;
        Piece& piece = pieces_[k];
        piece.side = free_.back();
        piece.holdsSide = true;
        free_.pop_back();
        const SideBuffer& side = sides_[piece.side];
        lock.unlock();
        try {
          const StretchCount count =
              reader_.read(fd_, piece.stretch, chunk, side.x.get(), side.y.get());
          piece.numbers = count.numbers;
          piece.ctrlZ = count.ctrlZ;
        } catch (...) {
          piece.error = std::current_exception();
        }
        lock.lock();
        piece.read = true;
        if (piece.error || piece.ctrlZ) {
          // Nothing after this piece counts: take no more.
          limit_ = std::min(limit_, k + 1);
          freed_.notify_all();
        }
        if (piece.error) Release(piece);
        PlaceReady(lock);
      }
    } catch (...) {
      std::lock_guard guard(mutex_);
      if (!failure_) failure_ = std::current_exception();
      limit_ = 0;
      freed_.notify_all();
    }
  }

  // Places the pieces whose turn has come, each copied with the lock let
  // go; another thread may place the next one meanwhile.  A piece that
  // failed is never placed, and nothing after it.
  void PlaceReady(std::unique_lock<std::mutex>& lock) {
    while (placed_ < limit_ && pieces_[placed_].read && !pieces_[placed_].error) {
      Piece& piece = pieces_[placed_++];
      const int64_t first = placedNumbers_;
      placedNumbers_ += piece.numbers;
      lock.unlock();
      Place(sides_[piece.side], piece.numbers, first, x_, y_);
      lock.lock();
      Release(piece);
    }
    // A piece read before the limit fell below it is not wanted.
    for (size_t k = limit_; k < next_; ++k) {
      if (pieces_[k].read) Release(pieces_[k]);
    }
  }

  void Release(Piece& piece) {
    if (!piece.holdsSide) return;
    piece.holdsSide = false;
    free_.push_back(piece.side);
    freed_.notify_one();
  }

  int fd_;
  const PieceReader& reader_;
  size_t threads_;
  std::vector<Piece> pieces_;
  std::vector<SideBuffer> sides_;
  float* x_ = nullptr;
  float* y_ = nullptr;

  std::mutex mutex_;  // guards everything below
  std::condition_variable freed_;
  std::vector<size_t> free_;  // side buffers no piece holds
  size_t next_ = 0;           // the next piece to take
  size_t limit_;              // no piece from here on is taken or placed
  size_t placed_ = 0;         // the pieces before this one are in place
  int64_t placedNumbers_ = 0;
  std::exception_ptr failure_;  // what stopped a thread, not a piece
};

}  // namespace

std::optional<FilledColumns> ReadInPieces(int fd, off_t size, size_t chunkSize, size_t pieceSize,
                                          int pieces, int threads, WalkRoute route) {
  if (pieces <= 0) {
    pieces = static_cast<int>(std::max<off_t>(
        1, (size + static_cast<off_t>(pieceSize) - 1) / static_cast<off_t>(pieceSize)));
  }
  const PieceReader text{
      MostNumbers, StretchBufferSize(chunkSize),
      [chunkSize, route](int from, Stretch piece, char* buffer, float* x, float* y) {
        return ConvertWholeStretch(from, piece, buffer, chunkSize, x, y, route);
      }};
  return ReadPieces(fd, SplitAtBlanks(fd, size, pieces), text, threads);
}

std::optional<FilledColumns> ReadPieces(int fd, const std::vector<Stretch>& pieces,
                                        const PieceReader& reader, int threads) {
  return PiecedRead(fd, pieces, reader, threads).Run();
}

}  // namespace corvan
