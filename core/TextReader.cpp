#include "TextReader.h"

#include <cstdint>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AllocateDataSet.h"
#include "Errors.h"
#include "NumberScanner.h"
#include "Texts.h"

namespace corvan {

namespace {

// Closes the file on every way out, the thrown ones included.
class OpenFile {
 public:
  // Without O_NONBLOCK, opening a pipe would wait for a writer.
  explicit OpenFile(const std::string& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() { Close(); }

  int fd() const { return fd_; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  // Only a regular file holds data: a directory opens but cannot be read,
  // a pipe cannot be read twice, and a device is no data file.
  bool IsRegular() const {
    struct stat info;
    return fd_ >= 0 && ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
  }

 private:
  int fd_;
};

constexpr int64_t kMaxPoints = std::numeric_limits<int32_t>::max();

// The counting pass.  It reads every number, so that every failure of the
// file's content shows here, before the data set is touched: a word, a
// number that is not finite in single precision, and a y missing at the end.
// Returns the number of pairs.
int64_t CountPairs(int fd) {
  NumberScanner numbers(fd);
  int64_t count = 0;
  while (numbers.Skip()) {
    if (++count > 2 * kMaxPoints) throw DataFormatError("more points than a data set holds");
  }
  if (count % 2 != 0) throw DataFormatError("the last y is missing");
  return count / 2;
}

// The reading pass, into columns of exactly the counted size.  The file
// was read whole a moment ago, so a failure here means it changed in
// between, or memory ran out for the buffer: the half-read set is dropped
// rather than left behind.
void ReadPairs(int fd, WindowState& state) {
  float* x = state.Data->X();
  float* y = state.Data->Y();
  try {
    NumberScanner numbers(fd);
    for (int32_t i = 0; i < state.NumPoints; ++i) {
      if (!numbers.Next(x[i]) || !numbers.Next(y[i])) {
        throw DataFormatError("the file changed while it was read");
      }
    }
  } catch (...) {
    state.Data.reset();
    state.LnData.reset();
    state.NumPoints = 0;
    throw;
  }
}

}  // namespace

// Two passes, as the columns are allocated once at their final size.  A
// file of fewer than 3 pairs ends the process only when the counting pass
// has read it whole without fault, so "1 2 3 4 word" is a data format
// failure, not a short file: the fault is met before the count is known.  An
// empty or all-blank file holds 0 pairs and is short.
bool ReadTextData(WindowState& state, UiHost& host, const std::string& path) {
  OpenFile file(path);
  if (!file.IsRegular()) {
    host.ShowNotice(texts::kReadFileError);
    return false;
  }
  const int64_t pairs = CountPairs(file.fd());
  if (pairs < 3) {
    file.Close();
    host.ShowErrorBox(texts::kTooFewPoints);
    host.EndProcess(0);
  }
  if (::lseek(file.fd(), 0, SEEK_SET) != 0) throw DataFormatError("cannot rewind");
  state.NumPoints = static_cast<int32_t>(pairs);
  AllocateDataSet(state);
  ReadPairs(file.fd(), state);
  return true;
}

}  // namespace corvan
