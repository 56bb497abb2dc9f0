#include "LargePages.h"

#include <new>

#include <sys/mman.h>

namespace corvan {

void* MapLargePages(size_t bytes) {
  void* const range =
      ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (range == MAP_FAILED) throw std::bad_alloc();
  ::madvise(range, bytes, MADV_HUGEPAGE);
  return range;
}

void UnmapLargePages(void* range, size_t bytes) noexcept { ::munmap(range, bytes); }

}  // namespace corvan
