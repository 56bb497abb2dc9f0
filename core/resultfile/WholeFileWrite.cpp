#include "WholeFileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

namespace corvan {

namespace {

// Writes all of bytes to fd, through short writes and interruptions.
bool WriteAll(int fd, const std::string& bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// The file a path stands for: a symbolic link's target, so that the link
// itself is not replaced by a plain file.  A dangling link stays as it is.
std::string FollowLink(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : path;
}

// A device or a pipe: opened without waiting for a reader (a pipe without
// one fails with ENXIO rather than hanging), then written blocking.
int WriteInPlace(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno;
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  int error = WriteAll(fd, bytes) ? 0 : errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

// Creates a scratch file in folder, named after base, mode 0666 less the
// umask as a new file would get.  Returns its descriptor, or -1 with errno.
int CreateScratch(const std::string& folder, const std::string& base, std::string& scratch) {
  for (int n = 0;; ++n) {
    scratch.assign(folder).append(".").append(base).append(".");
    scratch.append(std::to_string(::getpid())).append(".").append(std::to_string(n));
    const int fd = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST || n == 99) return fd;
  }
}

// Best effort: the rename itself reaches the disk only with its folder.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

int WriteFileWhole(const std::string& path, const std::string& bytes) {
  const std::string target = FollowLink(path);
  struct stat old;
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return errno;
  if (exists && S_ISDIR(old.st_mode)) return EISDIR;
  if (exists && !S_ISREG(old.st_mode)) return WriteInPlace(target, bytes);

  const size_t slash = target.rfind('/');
  const std::string folder =
      slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string scratch;
  const int fd = CreateScratch(folder, base, scratch);
  if (fd < 0) return errno;

  int error = 0;
  if (exists) {
    // The owner only where the process may give it (as root); the mode
    // always, after the owner, which may clear set-id bits.
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
      [[maybe_unused]] const int ignored = ::fchown(fd, old.st_uid, old.st_gid);
    }
    if (::fchmod(fd, old.st_mode & 07777) != 0) error = errno;
  }
  if (error == 0 && !WriteAll(fd, bytes)) error = errno;
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(scratch.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(scratch.c_str());
    return error;
  }
  SyncFolder(folder);
  return 0;
}

}  // namespace corvan
