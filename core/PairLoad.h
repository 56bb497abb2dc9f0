// What every text reader does around its own two passes: open the file,
// refuse a short or damaged one before the data set is touched, allocate
// the columns once at their final size, and drop a half-read set.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <sys/types.h>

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

// The steps of ReadTextData (TextReader.h) with the two passes given; the
// promises there hold for any pair of passes that keep to the above.
bool LoadTextPairs(WindowState& state, UiHost& host, const std::string& path,
                   const CountNumbers& count, const ReadNumbers& read);

}  // namespace corvan
