// Memory for columns of millions of values, taken straight from the system
// and marked for large pages.  A fresh page costs a fault when it is first
// written, and on a virtual machine a fault can cost 15 microseconds: a
// 40 MB column in 4 KiB pages then takes 150 ms to fill, in 2 MiB pages a
// few.  Where the system grants no large pages the hint changes nothing.
#pragma once

#include <cstddef>

namespace corvan {

// From this size on a column is worth a mapping of its own.
constexpr size_t kLargePagesFrom = size_t{4} << 20;

// The large page of the processors the program runs on.
constexpr size_t kLargePageBytes = size_t{2} << 20;

// Asks for large pages where [begin, begin + bytes) is first written.  Only
// the whole large pages inside the range are asked for, so that nothing
// beyond it grows.  A hint only: where the system has no large pages it
// changes nothing, and it never fails.
void AdviseLargePages(void* begin, size_t bytes) noexcept;

// Maps bytes (> 0) of zeroed, writable memory.  Throws std::bad_alloc when
// the system grants no such range.
void* MapLargePages(size_t bytes);
// Grows a range MapLargePages or this returned from bytes to newBytes,
// its pages moved rather than copied, wherever the system puts it; the
// bytes beyond the old end are zeroed.  Throws std::bad_alloc, the range
// left as it was, when the system grants no such range.
void* RemapLargePages(void* range, size_t bytes, size_t newBytes);
// Gives back a range MapLargePages returned, with the same bytes.
void UnmapLargePages(void* range, size_t bytes) noexcept;

}  // namespace corvan
