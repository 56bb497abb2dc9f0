// What a pass over a series' points in data-set order keeps for each pixel
// column of its line and each pixel of its markers: points by their place
// in chart order, so that the pass keeps the points a pass in chart order
// keeps (ColumnSummary.h).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "ChartOrder.h"

// A point's place in chart order, as one number: its x's image above its
// index, so that of two points the one with the smaller key goes first.
inline uint64_t PlaceKey(const float* x, size_t i) {
  return uint64_t(corvan::ChartKeyImage(x[i])) << 32 | uint64_t(i);
}
inline constexpr uint64_t kNoPlace = std::numeric_limits<uint64_t>::max();
inline size_t IndexOf(uint64_t place) { return size_t(place & 0xffffffffu); }

// What a pixel column of the line keeps, by place in chart order: its
// first and last point, and the first of its lowest and of its highest.
struct LineColumn {
  uint64_t first = kNoPlace, last = 0, low = 0, high = 0;
  double lowValue = 0, highValue = 0;

  void Take(uint64_t place, double value) {
    if (first == kNoPlace) {
      first = last = low = high = place;
      lowValue = highValue = value;
      return;
    }
    first = std::min(first, place);
    last = std::max(last, place);
    if (value < lowValue || (value == lowValue && place < low)) {
      low = place;
      lowValue = value;
    }
    if (value > highValue || (value == highValue && place < high)) {
      high = place;
      highValue = value;
    }
  }
  void Join(const LineColumn& other) {
    if (other.first == kNoPlace) return;
    if (first == kNoPlace) {
      *this = other;
      return;
    }
    first = std::min(first, other.first);
    last = std::max(last, other.last);
    if (other.lowValue < lowValue || (other.lowValue == lowValue && other.low < low)) {
      low = other.low;
      lowValue = other.lowValue;
    }
    if (other.highValue > highValue || (other.highValue == highValue && other.high < high)) {
      high = other.high;
      highValue = other.highValue;
    }
  }
};

// Beyond this many pixel columns between the outermost points the pass
// in data-set order gives way: the columns' table would outgrow the caches.
inline constexpr long kMostLineColumns = long{1} << 20;
