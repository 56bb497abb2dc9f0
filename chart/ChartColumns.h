// The numbers of a chart series are held as columns of the data set's own
// width: millions of points then cost 4 or 8 bytes per value, not the 16
// of a point of the chart library, and the x column is shared.  The y
// columns are the assessment's own (ValueColumn.h), shared with it where
// the points already stand in chart order.
#pragma once

#include <cstddef>
#include <memory>

#include "ValueColumn.h"

using ChartValues = corvan::ValueColumn;

// The x column of the series: size values that stay alive as long as any
// copy of the column does.  In data-set order it is the data set's own
// column, so that a chart of millions of points neither copies them nor
// touches fresh memory; in chart order it is that same column when the
// points already stand in it, and otherwise a copy in that order.
class ChartKeys {
 public:
  ChartKeys() = default;
  // values[0 .. size) of a column that owner keeps alive.
  ChartKeys(std::shared_ptr<const void> owner, const float* values, size_t size)
      : values_(std::move(owner), values), size_(size) {}
  explicit ChartKeys(ChartValues::Singles copy)
      : values_(copy, copy ? copy->data() : nullptr), size_(copy ? copy->size() : 0) {}

  const float* data() const { return values_.get(); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  float operator[](size_t i) const { return values_.get()[i]; }
  explicit operator bool() const { return values_ != nullptr; }
  void reset() { *this = ChartKeys(); }

 private:
  std::shared_ptr<const float> values_;
  size_t size_ = 0;
};
