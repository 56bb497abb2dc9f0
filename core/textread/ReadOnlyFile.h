// A data file opened for reading, closed on every way out, the thrown ones
// included.
#pragma once

#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvan {

class ReadOnlyFile {
 public:
  // Without O_NONBLOCK, opening a pipe would wait for a writer.
  explicit ReadOnlyFile(const std::string& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ~ReadOnlyFile() { Close(); }

  int fd() const { return fd_; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  // Only a regular file holds data: a directory opens but cannot be read,
  // a pipe cannot be read twice, and a device is no data file.  Sets size
  // to the file's size in bytes when it is one.
  bool IsRegular(off_t& size) const {
    struct stat info;
    if (fd_ < 0 || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    size = info.st_size;
    return true;
  }

 private:
  int fd_;
};

}  // namespace corvan
