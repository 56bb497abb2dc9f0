#include "ReservedColumn.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <new>

#include <sys/mman.h>

#include "LargePages.h"

namespace corvan {

namespace {

size_t PageSize() { return static_cast<size_t>(::sysconf(_SC_PAGESIZE)); }

size_t RoundUp(size_t bytes, size_t page) { return (bytes + page - 1) / page * page; }

size_t BytesFor(size_t capacity) {
  if (capacity > SIZE_MAX / sizeof(float) / 2) throw std::bad_alloc();
  return RoundUp(std::max<size_t>(capacity, 1) * sizeof(float), PageSize());
}

}  // namespace

// The columns are written front to back: in large pages that costs one
// fault per 2 MiB instead of one per 4 KiB, and where the system has none
// the hint changes nothing.
ReservedColumn::ReservedColumn(size_t capacity)
    : bytes_(BytesFor(capacity)) {
  void* const range =
      ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (range == MAP_FAILED) throw std::bad_alloc();
  data_ = static_cast<float*>(range);
  AdviseLargePages(range, bytes_);
}

ReservedColumn::~ReservedColumn() {
  if (bytes_ > 0) ::munmap(data_, bytes_);
}

void ReservedColumn::Forget(size_t from, size_t to) {
  const size_t page = PageSize();
  const size_t begin = RoundUp(from * sizeof(float), page);
  const size_t end = std::min(to * sizeof(float), bytes_) / page * page;
  if (end > begin) ::madvise(reinterpret_cast<char*>(data_) + begin, end - begin, MADV_DONTNEED);
}

ColumnMemory ReservedColumn::Keep(size_t n) {
  const size_t kept = std::min(RoundUp(std::max<size_t>(n, 1) * sizeof(float), PageSize()), bytes_);
  if (kept < bytes_) ::munmap(reinterpret_cast<char*>(data_) + kept, bytes_ - kept);
  bytes_ = 0;
  return ColumnMemory(data_, ColumnRelease{kept});
}

}  // namespace corvan
