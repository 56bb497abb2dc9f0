/*
 * Loads a text file's pairs by handing LoadTextPairs two passes over NumberScanner, one that
 * counts the numbers and one that stores them alternately in x and y.
 */
#include "ReferenceTextReader.h"

#include <unistd.h>

#include "Errors.h"
#include "NumberScanner.h"
#include "PairLoad.h"

namespace corvan {

namespace {

int64_t CountAll(int fd, off_t) {
  NumberScanner numbers(fd);
  int64_t count = 0;
  while (numbers.Skip()) ++count;
  return count;
}

void ReadAll(int fd, float* x, float* y, int64_t count) {
  // The scanner reads from the descriptor's current offset, which a counting pass moves.
  if (::lseek(fd, 0, SEEK_SET) != 0) throw DataFormatError("cannot rewind");
  NumberScanner numbers(fd);
  // An odd last number is left unread.
  for (int64_t i = 0; i < count / 2; ++i) {
    if (!numbers.Next(x[i]) || !numbers.Next(y[i])) {
      throw DataFormatError("the file changed while it was read");
    }
  }
}

}  // namespace

bool ReferenceReadTextData(WindowState& state, UiHost& host, const std::string& path) {
  return LoadTextPairs(state, host, path, CountAll, ReadAll);
}

}  // namespace corvan
