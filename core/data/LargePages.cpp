/*
 * Wraps the system's mapping calls; mapping and growing both finish with the same advice call,
 * since a grown range may cover large pages not yet advised.
 */
#include "LargePages.h"

#include <cstdint>
#include <new>

#include <sys/mman.h>

namespace corvan {

void AdviseLargePages(void* begin, size_t bytes) noexcept {
  const auto first = reinterpret_cast<uintptr_t>(begin);
  // Start rounds up, end rounds down: 5 MiB from address 3 MiB gives 4 to 8 MiB; a range without a
  // whole large page leaves to <= from and is skipped.
  const uintptr_t from = (first + kLargePageBytes - 1) & ~(kLargePageBytes - 1);
  const uintptr_t to = (first + bytes) & ~(kLargePageBytes - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

void* MapLargePages(size_t bytes) {
  void* const range =
      ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (range == MAP_FAILED) throw std::bad_alloc();
  AdviseLargePages(range, bytes);
  return range;
}

void* RemapLargePages(void* range, size_t bytes, size_t newBytes) {
  void* const moved = ::mremap(range, bytes, newBytes, MREMAP_MAYMOVE);
  if (moved == MAP_FAILED) throw std::bad_alloc();
  AdviseLargePages(moved, newBytes);
  return moved;
}

void UnmapLargePages(void* range, size_t bytes) noexcept { ::munmap(range, bytes); }

}  // namespace corvan
