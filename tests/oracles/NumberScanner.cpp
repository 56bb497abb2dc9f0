#include "NumberScanner.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <unistd.h>

#include "Errors.h"

namespace corvan {

namespace {

// The blanks of "%f" and of the "\n" directive: isspace in the C locale.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

constexpr char kCtrlZ = 0x1A;

}  // namespace

NumberScanner::NumberScanner(int fd)
    : fd_(fd), buffer_(new char[kChunkSize]), pos_(buffer_.get()), end_(buffer_.get()) {}

bool NumberScanner::Refill() {
  if (ended_) return false;
  ssize_t n;
  do n = ::read(fd_, buffer_.get(), kChunkSize);
  while (n < 0 && errno == EINTR);
  if (n < 0) throw DataFormatError(std::string("read failed: ") + std::strerror(errno));
  pos_ = buffer_.get();
  end_ = pos_ + n;
  if (const void* ctrlZ = std::memchr(pos_, kCtrlZ, static_cast<size_t>(n))) {
    end_ = static_cast<const char*>(ctrlZ);
    ended_ = true;
  }
  return pos_ != end_;
}

bool NumberScanner::NextItem() {
  for (;;) {
    while (pos_ != end_ && IsBlank(*pos_)) ++pos_;
    if (pos_ != end_) break;
    if (!Refill()) return false;
  }
  item_.Reset();
  // An item that runs to the end of the chunk may go on in the next one.
  while ((pos_ = item_.Feed(pos_, end_)) == end_ && Refill()) {
  }
  return true;
}

bool NumberScanner::Next(float& value) {
  if (!NextItem()) return false;
  value = item_.Finish();
  return true;
}

bool NumberScanner::Skip() {
  if (!NextItem()) return false;
  item_.Check();
  return true;
}

}  // namespace corvan
