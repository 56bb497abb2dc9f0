#include "ChartOrder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "DefaultInitAllocator.h"
#include "InParts.h"
#include "LargePages.h"

namespace corvan {

namespace {

// The x value as an unsigned integer that orders as ChartKeyLess does:
// numbers ascend with their images, +0 and -0 share one image, and every NaN,
// whatever its sign and payload, has the largest, above +infinity's.  Equal
// images are exactly the values ChartKeyLess calls tied, so that a stable
// sort of the images is a stable sort by ChartKeyLess.
inline uint32_t KeyImage(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  if ((bits & 0x7fffffffu) > 0x7f800000u) return 0xffffffffu;
  if (bits == 0x80000000u) bits = 0;
  return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

// The image goes in three digits of 11, 11 and 10 bits, least significant
// first: a digit's counters (8 KiB) stay in the first-level cache, and its
// 2048 write streams are few enough to be written without thrashing.
constexpr int kDigitBits = 11;
constexpr size_t kBuckets = size_t{1} << kDigitBits;
constexpr int kShifts[] = {0, 11, 22};

using Counts = std::array<size_t, kBuckets>;

// An image in the high half and its point's index in the low one.
using Entry = uint64_t;
using Entries = std::vector<Entry, DefaultInitAllocator<Entry>>;

inline size_t Digit(uint32_t image, int shift) { return (image >> shift) & (kBuckets - 1); }

// One pass of a stable counting sort by the digit at shift, with the points
// in parts, one to a thread.  keyOf(i) gives the ith entry's image,
// put(i, at) moves it to place at.  A part counts its own entries; the
// places are then laid out digit by digit and, within a digit, part by part,
// so that entries of equal digits keep their order, and each part moves its
// entries to the places laid out for it.
template <class KeyOf, class Put>
void CountingPass(size_t n, size_t parts, int shift, const KeyOf& keyOf, const Put& put) {
  std::vector<Counts> counts(parts);
  InParts(n, parts, [&](size_t part, size_t begin, size_t end) {
    Counts& c = counts[part];
    c.fill(0);
    for (size_t i = begin; i < end; ++i) ++c[Digit(keyOf(i), shift)];
  });
  size_t next = 0;
  for (size_t d = 0; d < kBuckets; ++d) {
    for (Counts& c : counts) {
      const size_t count = c[d];
      c[d] = next;
      next += count;
    }
  }
  InParts(n, parts, [&](size_t part, size_t begin, size_t end) {
    Counts& at = counts[part];
    for (size_t i = begin; i < end; ++i) put(i, at[Digit(keyOf(i), shift)]++);
  });
}

}  // namespace

// An LSD radix sort of the images with their indices: three passes over the
// points in place of the n log n comparisons of a merge sort, each on every
// core.  At most two arrays of entries live at once, and the last pass
// writes the indices straight into the order.
std::vector<int32_t> ChartOrder(const float* x, int32_t count) {
  std::vector<int32_t> order;
  const size_t n = size_t(std::max(count, 0));
  const size_t parts = ThreadsFor(n, size_t{1} << 16);
  std::vector<char> ordered(parts);
  InParts(n, parts, [&](size_t part, size_t begin, size_t end) {
    size_t i = std::max<size_t>(begin, 1);
    while (i < end && !ChartKeyLess(x[i], x[i - 1])) ++i;
    ordered[part] = i >= end;
  });
  if (std::all_of(ordered.begin(), ordered.end(), [](char yes) { return yes != 0; })) return order;

  auto first = std::make_unique<Entries>(n);
  Entry* a = first->data();
  CountingPass(
      n, parts, kShifts[0], [x](size_t i) { return KeyImage(x[i]); },
      [a, x](size_t i, size_t at) { a[at] = Entry(KeyImage(x[i])) << 32 | i; });
  Entries second(n);
  Entry* b = second.data();
  CountingPass(
      n, parts, kShifts[1], [a](size_t i) { return uint32_t(a[i] >> 32); },
      [a, b](size_t i, size_t at) { b[at] = a[i]; });
  first.reset();
  // The order is handed out as a plain vector: large pages are asked for
  // before its first write, which zeroes it.
  order.reserve(n);
  AdviseLargePages(order.data(), n * sizeof(int32_t));
  order.resize(n);
  int32_t* out = order.data();
  CountingPass(
      n, parts, kShifts[2], [b](size_t i) { return uint32_t(b[i] >> 32); },
      [b, out](size_t i, size_t at) { out[at] = int32_t(uint32_t(b[i])); });
  return order;
}

}  // namespace corvan
