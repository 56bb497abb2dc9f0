#include "PartPipe.h"

#include <algorithm>
#include <atomic>

#include "WorkbookContents.h"

#ifndef CORVAN_HAVE_ISAL
#define CORVAN_HAVE_ISAL 0
#endif

#if CORVAN_HAVE_ISAL
#include "DeflatedPart.h"
#include "IgzipPart.h"
#else
namespace corvan::automation {
// Without ISA-L the pipe has libgsf's road alone.
class IgzipPart {
 public:
  gsf_off_t Remaining() const { return 0; }
  bool Read(uint8_t*, size_t) { return false; }
};
}  // namespace corvan::automation
#endif

namespace corvan::automation {

namespace {

std::atomic<bool> fastAllowed{true};

}  // namespace

void PartPipe::AllowFast(bool allow) { fastAllowed = allow; }

bool PartPipe::FastBuilt() { return CORVAN_HAVE_ISAL; }

PartPipe::PartPipe(GsfInput* input, std::string name) : input_(input), name_(std::move(name)) {
#if CORVAN_HAVE_ISAL
  if (fastAllowed) {
    if (const std::optional<DeflatedPart> part = FindDeflatedPart(input_)) {
      fast_ = std::make_unique<IgzipPart>(*part);
    }
  }
#endif
  inline_ = Remaining() <= gsf_off_t(kPieceBytes);
  buffers_.reset(new char[inline_ ? kPieceBytes : kPieces * kPieceBytes]);
  if (!inline_) thread_ = std::thread([this] { Produce(); });
}

PartPipe::~PartPipe() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

gsf_off_t PartPipe::Remaining() const {
  return fast_ ? fast_->Remaining() : gsf_input_remaining(input_);
}

bool PartPipe::ReadPiece(char* buffer, size_t& count) {
  count = size_t(std::clamp<gsf_off_t>(Remaining(), 0, gsf_off_t(kPieceBytes)));
  if (count == 0) return true;
  auto* bytes = reinterpret_cast<guint8*>(buffer);
  return fast_ ? fast_->Read(bytes, count) : gsf_input_read(input_, count, bytes) != nullptr;
}

void PartPipe::Produce() {
  for (;;) {
    size_t index = 0;
    {
      // A piece is free once the one after it has been handed out, as the
      // one handed out last is still being parsed.
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || produced_ + 1 < consumed_ + kPieces; });
      if (stopping_) return;
      index = produced_ % kPieces;
    }
    size_t count = 0;
    const bool read = ReadPiece(&buffers_[index * kPieceBytes], count);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!read) {
        failed_ = ended_ = true;
      } else if (count == 0) {
        ended_ = true;
      } else {
        sizes_[index] = count;
        ++produced_;
      }
    }
    changed_.notify_all();
    if (!read || count == 0) return;
  }
}

std::span<const char> PartPipe::Next() {
  if (inline_) {
    size_t count = 0;
    if (!ReadPiece(buffers_.get(), count)) {
      throw WorkbookFileError("The part " + name_ + " is damaged: it cannot be inflated");
    }
    return {buffers_.get(), count};
  }
  size_t index = 0;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    ++consumed_;  // the piece handed out before is done with
    changed_.notify_all();
    changed_.wait(lock, [&] { return produced_ >= consumed_ || ended_; });
    if (produced_ < consumed_) {
      --consumed_;
      if (failed_) {
        throw WorkbookFileError("The part " + name_ + " is damaged: it cannot be inflated");
      }
      return {};
    }
    index = (consumed_ - 1) % kPieces;
  }
  return {&buffers_[index * kPieceBytes], sizes_[index]};
}

}  // namespace corvan::automation
