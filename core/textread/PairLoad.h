// What every text reader does around its own passes: open the file, refuse
// a short or damaged one before the data set is touched, allocate the
// columns once at their final size (or take over columns one pass filled),
// and drop a half-read set.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <sys/types.h>

#include "PointColumns.h"
#include "UiHost.h"
#include "WindowState.h"

namespace corvan {

// Counts the numbers of the open file fd of size bytes, reading all of them,
// so that every fault of the content shows here; throws DataFormatError.
using CountNumbers = std::function<int64_t(int fd, off_t size)>;

// Reads the count numbers counted into the columns: number i goes to
// x[i / 2] when i is even, y[i / 2] when odd.  Throws when the file no
// longer holds what was counted.
using ReadNumbers = std::function<void(int fd, float* x, float* y, int64_t count)>;

// Columns one pass filled, number i in x[i / 2] when i is even and in
// y[i / 2] when odd, and how many numbers that is.
struct FilledColumns {
  int64_t numbers = 0;
  ColumnMemory x;
  ColumnMemory y;
};

// Reads every number of the open file fd of size bytes in one pass into
// columns of its own, throwing DataFormatError as CountNumbers does;
// nullopt when it cannot have the room, and the two passes then do the
// work.
using ReadAllNumbers = std::function<std::optional<FilledColumns>(int fd, off_t size)>;

// The steps of ReadTextData (TextReader.h) with the passes given; the
// promises there hold for any passes that keep to the above.  The one pass
// is taken only when state holds no data set: with one, the two passes let
// the new set take the old one's place without both in memory at once.
bool LoadTextPairs(WindowState& state, UiHost& host, const std::string& path,
                   const CountNumbers& count, const ReadNumbers& read,
                   const ReadAllNumbers& readOnce = nullptr);

}  // namespace corvan
