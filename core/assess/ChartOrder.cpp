#include "ChartOrder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>
#include <type_traits>

#include "DefaultInitAllocator.h"
#include "InParts.h"
#include "ValueColumn.h"

namespace corvan {

namespace {

constexpr uint32_t kNaNImage = 0xffffffffu;
constexpr uint32_t kZeroImage = 0x80000000u;

inline uint32_t KeyImage(float value) { return ChartKeyImage(value); }

// The one value of an image that stands for one: neither a zero nor a NaN.
inline float ValueOf(uint32_t image) {
  return std::bit_cast<float>((image & 0x80000000u) ? image & 0x7fffffffu : ~image);
}

// The image goes in three digits of 11, 11 and 10 bits, least significant
// first: a digit's counters (16 KiB) stay in the first-level cache, and its
// 2048 places of writing are few enough for the caches to keep up with.
constexpr int kDigitBits = 11;
constexpr size_t kBuckets = size_t{1} << kDigitBits;
constexpr int kShifts[] = {0, 11, 22};

using Counts = std::array<size_t, kBuckets>;

inline size_t Digit(uint32_t image, int shift) { return (image >> shift) & (kBuckets - 1); }

// How many entries of each digit a part holds.
std::vector<Counts> CountParts(size_t n, size_t parts, int shift, const auto& keyOf) {
  std::vector<Counts> counts(parts);
  InParts(n, parts, [&](size_t part, size_t begin, size_t end) {
    Counts& c = counts[part];
    c.fill(0);
    for (size_t i = begin; i < end; ++i) ++c[Digit(keyOf(i), shift)];
  });
  return counts;
}

// One pass of a stable counting sort by the digit at shift, with the points
// in parts, one to a thread, counts holding each part's count of each digit.
// keyOf(i) gives the ith entry's image, put(i, at) moves it to place at.
// The places are laid out digit by digit and, within a digit, part by part,
// so that entries of equal digits keep their order, and each part moves its
// entries to the places laid out for it.  With nextShift >= 0 it returns
// what the next pass needs of its parts, the counts of the digit at
// nextShift, which the places give: the entries a part of the next pass
// reads are those this pass writes into it.
template <class KeyOf, class Put>
std::vector<Counts> CountingPass(size_t n, size_t parts, int shift, std::vector<Counts>& counts,
                                 const KeyOf& keyOf, const Put& put, int nextShift) {
  size_t next = 0;
  for (size_t d = 0; d < kBuckets; ++d) {
    for (Counts& c : counts) {
      const size_t count = c[d];
      c[d] = next;
      next += count;
    }
  }
  std::vector<size_t> partBegins(parts);
  for (size_t p = 0; p < parts; ++p) partBegins[p] = PartBegin(n, parts, p);
  // The counts each part of this pass makes for each part of the next.
  std::vector<Counts> made(nextShift >= 0 ? parts * parts : 0);
  InParts(n, parts, [&](size_t part, size_t begin, size_t end) {
    Counts& at = counts[part];
    if (nextShift < 0) {
      for (size_t i = begin; i < end; ++i) put(i, at[Digit(keyOf(i), shift)]++);
      return;
    }
    Counts* mine = made.data() + part * parts;
    for (size_t p = 0; p < parts; ++p) mine[p].fill(0);
    for (size_t i = begin; i < end; ++i) {
      const uint32_t key = keyOf(i);
      const size_t to = at[Digit(key, shift)]++;
      put(i, to);
      size_t into = 0;
      for (size_t p = 1; p < parts; ++p) into += to >= partBegins[p];
      ++mine[into][Digit(key, nextShift)];
    }
  });
  std::vector<Counts> nextCounts(made.empty() ? 0 : parts);
  for (size_t p = 0; p < nextCounts.size(); ++p) {
    nextCounts[p].fill(0);
    for (size_t writer = 0; writer < parts; ++writer) {
      for (size_t d = 0; d < kBuckets; ++d) nextCounts[p][d] += made[writer * parts + p][d];
    }
  }
  return nextCounts;
}

template <class T>
using Column = std::vector<T, DefaultInitAllocator<T>>;
static_assert(std::is_same_v<Column<float>, SingleColumn>);

// A column of n values left unwritten.  SortForChart's columns: first the
// images and indices of a pass, then, written over them by the last, x and
// the indices in chart order.  Images are held as floats of the same bits,
// so that the column can take x without a second one.
template <class T>
std::shared_ptr<Column<T>> MakeColumn(size_t n) {
  auto column = std::make_shared<Column<T>>();
  column->resize(n);
  return column;
}

}  // namespace

bool InChartOrder(const float* x, int32_t count) {
  const size_t n = size_t(std::max(count, 0));
  const size_t parts = ThreadsFor(n, size_t{1} << 16);
  std::vector<char> ordered(parts);
  InParts(n, parts, [&](size_t part, size_t begin, size_t end) {
    size_t i = std::max<size_t>(begin, 1);
    while (i < end && !ChartKeyLess(x[i], x[i - 1])) ++i;
    ordered[part] = i >= end;
  });
  return std::all_of(ordered.begin(), ordered.end(), [](char yes) { return yes != 0; });
}

// An LSD radix sort of the images with their indices: three passes over the
// points in place of the n log n comparisons of a merge sort, each on every
// core.  x in chart order comes from the images, not from reading the data
// set in that order, which would wait on memory at every point.
ChartSort SortForChart(const float* x, int32_t count) {
  if (InChartOrder(x, count)) return {};
  const size_t n = size_t(std::max(count, 0));
  const size_t parts = ThreadsFor(n, size_t{1} << 16);

  const auto xColumn = MakeColumn<float>(n);
  const auto orderColumn = MakeColumn<int32_t>(n);
  float* imagesA = xColumn->data();
  int32_t* indicesA = orderColumn->data();
  const auto imageOfX = [x](size_t i) { return KeyImage(x[i]); };
  std::vector<Counts> counts = CountParts(n, parts, kShifts[0], imageOfX);
  counts = CountingPass(
      n, parts, kShifts[0], counts, imageOfX,
      [=](size_t i, size_t at) {
        imagesA[at] = std::bit_cast<float>(KeyImage(x[i]));
        indicesA[at] = int32_t(i);
      },
      kShifts[1]);
  // The second pass's columns are SingleColumns so that, once the sort is
  // done, they can be handed on as spares; the images and indices are kept
  // in them as floats of the same bits.
  auto imagesB = MakeColumn<float>(n);
  auto indicesB = MakeColumn<float>(n);
  float* b = imagesB->data();
  float* indices = indicesB->data();
  counts = CountingPass(
      n, parts, kShifts[1], counts, [=](size_t i) { return std::bit_cast<uint32_t>(imagesA[i]); },
      [=](size_t i, size_t at) {
        b[at] = imagesA[i];
        indices[at] = std::bit_cast<float>(indicesA[i]);
      },
      kShifts[2]);
  CountingPass(
      n, parts, kShifts[2], counts, [=](size_t i) { return std::bit_cast<uint32_t>(b[i]); },
      [=](size_t i, size_t at) {
        const uint32_t image = std::bit_cast<uint32_t>(b[i]);
        const int32_t index = std::bit_cast<int32_t>(indices[i]);
        imagesA[at] = image == kNaNImage || image == kZeroImage ? x[index] : ValueOf(image);
        indicesA[at] = index;
      },
      -1);
  return {std::shared_ptr<const int32_t>(orderColumn, indicesA),
          std::shared_ptr<const float>(xColumn, imagesA),
          {std::move(imagesB), std::move(indicesB)}};
}

std::vector<int32_t> ChartOrder(const float* x, int32_t count) {
  const ChartSort sorted = SortForChart(x, count);
  if (!sorted.order) return {};
  return std::vector<int32_t>(sorted.order.get(), sorted.order.get() + std::max(count, 0));
}

}  // namespace corvan
