// The points of a chart in chart order (ChartOrder.h), put there only when
// something asks for them by their place in it: a value mark, a reader of
// the Nth point, a series too oddly valued to be summed up in data-set
// order.  The drawing does without it (ColumnSummary.h), so that a chart of
// points out of order neither sorts them nor holds copies of its columns in
// that order unless it has to.  The three series of a chart share one.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "ChartColumns.h"
#include "ChartOrder.h"
#include "SeriesValues.h"

class LazyChartOrder {
 public:
  // x in data-set order; the columns asked for later must be as long.
  explicit LazyChartOrder(ChartKeys x) : x_(std::move(x)) {}

  const ChartKeys& DataKeys() const { return x_; }
  size_t Size() const { return x_.size(); }

  // The finite extent of x, and whether every x is finite; found once.
  struct KeySpan {
    bool allFinite = true;
    bool found = false;
    double lower = 0;  // the first finite x in chart order
    double upper = 0;  // the last
  };
  const KeySpan& Span();

  // Whether the points stand in chart order already; asked once, and then
  // Keys and InOrder cost nothing.
  bool Ordered();
  // x in chart order: the data set's own column when the points stand in
  // it already, else a copy.
  const ChartKeys& Keys();
  // column (in data-set order) in chart order: the column itself when the
  // points stand in it already, else a copy, made once for each storage
  // however many series ask for it.
  ChartValues InOrder(const ChartValues& column) { return InOrder(column, true); }
  // Values formed again are put in order each time: their storage is made
  // for the one call, and another may take its address.
  ChartValues InOrder(const SeriesValues& values) {
    return InOrder(values.Held(), values.IsHeld());
  }

 private:
  void Sort();
  ChartValues InOrder(const ChartValues& column, bool remember);
  template <class Column>
  std::shared_ptr<const Column> Gathered(const std::shared_ptr<const Column>& part, bool remember);

  ChartKeys x_;
  bool spanKnown_ = false;
  KeySpan span_;
  int ordered_ = -1;  // unknown
  bool sorted_ = false;
  corvan::ChartSort sort_;
  ChartKeys sortedX_;
  size_t sparesUsed_ = 0;
  // The copies made, by the storage they copy.
  std::vector<std::pair<const void*, std::shared_ptr<const void>>> gathered_;
};
