#include "LazyChartOrder.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <type_traits>

#include "InParts.h"

namespace {

template <class T>
using Column = std::vector<T, corvan::DefaultInitAllocator<T>>;

// values[order[k]] for the count points, written into room when it is
// given and into a new column otherwise.  Out of order each value is a read
// from anywhere in the column, which waits on memory: a part of the points
// on each core.
template <class T, class Values>
std::shared_ptr<Column<T>> Gather(const Values& values, const int32_t* order, size_t n,
                                  std::shared_ptr<Column<T>> room = nullptr) {
  if (!room) room = std::make_shared<Column<T>>(n);
  T* out = room->data();
  corvan::InParts(n, corvan::ThreadsFor(n, size_t{1} << 16), [&](size_t, size_t begin, size_t end) {
    for (size_t k = begin; k < end; ++k) out[k] = values[size_t(order[k])];
  });
  return room;
}

}  // namespace

// The first finite x in chart order is the least, the first of equal ones
// in data-set order; the last is the greatest, the last of equal ones.
// That matters for +0 and -0 alone, which are equal and print apart.
const LazyChartOrder::KeySpan& LazyChartOrder::Span() {
  if (spanKnown_) return span_;
  const float* x = x_.data();
  const size_t n = x_.size();
  const size_t parts = corvan::ThreadsFor(n, size_t{1} << 16);
  std::vector<KeySpan> spans(parts);
  corvan::InParts(n, parts, [&](size_t part, size_t begin, size_t end) {
    KeySpan& s = spans[part];
    float lower = 0, upper = 0;
    for (size_t i = begin; i < end; ++i) {
      const float v = x[i];
      if (!std::isfinite(v)) {
        s.allFinite = false;
        continue;
      }
      if (!s.found) {
        lower = upper = v;
        s.found = true;
        continue;
      }
      if (v < lower) lower = v;
      if (v >= upper) upper = v;
    }
    s.lower = lower;
    s.upper = upper;
  });
  span_ = KeySpan();
  for (const KeySpan& s : spans) {
    span_.allFinite = span_.allFinite && s.allFinite;
    if (!s.found) continue;
    if (!span_.found || s.lower < span_.lower) span_.lower = s.lower;
    if (!span_.found || s.upper >= span_.upper) span_.upper = s.upper;
    span_.found = true;
  }
  spanKnown_ = true;
  return span_;
}

bool LazyChartOrder::Ordered() {
  if (ordered_ < 0) ordered_ = corvan::InChartOrder(x_.data(), int32_t(x_.size())) ? 1 : 0;
  return ordered_ == 1;
}

void LazyChartOrder::Sort() {
  if (sorted_) return;
  if (!Ordered()) sort_ = corvan::SortForChart(x_.data(), int32_t(x_.size()));
  sortedX_ = sort_.x ? ChartKeys(sort_.x, sort_.x.get(), x_.size()) : x_;
  sorted_ = true;
}

const ChartKeys& LazyChartOrder::Keys() {
  Sort();
  return sortedX_;
}

// The first single columns put in order go into the sort's scratch, memory
// already touched.
template <class Column>
std::shared_ptr<const Column> LazyChartOrder::Gathered(const std::shared_ptr<const Column>& part,
                                                       bool remember) {
  if (!part) return part;
  for (const auto& [source, copy] : gathered_) {
    if (remember && source == part.get()) return std::static_pointer_cast<const Column>(copy);
  }
  using T = typename Column::value_type;
  std::shared_ptr<Column> room;
  if constexpr (std::is_same_v<Column, corvan::SingleColumn>) {
    if (sparesUsed_ < std::size(sort_.spare)) room = std::move(sort_.spare[sparesUsed_++]);
  }
  std::shared_ptr<const Column> copy = Gather<T>(*part, sort_.order.get(), x_.size(), room);
  if (remember) gathered_.emplace_back(part.get(), copy);
  return copy;
}

ChartValues LazyChartOrder::InOrder(const ChartValues& column, bool remember) {
  Sort();
  if (!sort_.order) return column;
  if (column.DoublesPart()) return ChartValues(Gathered(column.DoublesPart(), remember));
  if (column.Subtrahend())
    return ChartValues(Gathered(column.SinglesPart(), remember),
                       Gathered(column.Subtrahend(), remember));
  if (column.SinglesPart()) return ChartValues(Gathered(column.SinglesPart(), remember));
  return column;
}
