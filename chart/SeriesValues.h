// The y values of a chart series in data-set order: a column held in
// memory (ValueColumn), or a polynomial's fitted values and residuals
// formed again from x and y in blocks whenever they are read.  The second
// is how the batch tool draws 10^8 points: held, the fitted values alone
// took half as much memory again as the data set.  Both give the same bits,
// the ones the assessment forms (PolynomialValues.h).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ChartColumns.h"
#include "PolynomialValues.h"

class SeriesValues {
 public:
  SeriesValues() = default;
  // A column held in memory.
  SeriesValues(ChartValues column) : column_(std::move(column)) {}  // NOLINT: a column is values

  // Values formed from the data set's columns x and y (n points, kept
  // alive by owner) and the polynomial coef[0 .. mmax]: y itself, the
  // fitted values, or the residuals y - fitted, as the assessment forms
  // them.
  struct Formed {
    enum class What { Measured, Fitted, Residuals };
    What what = What::Measured;
    std::shared_ptr<const void> owner;
    const float* x = nullptr;
    const float* y = nullptr;
    std::vector<float> coef;
    size_t n = 0;
  };
  explicit SeriesValues(std::shared_ptr<const Formed> formed) : formed_(std::move(formed)) {}

  size_t size() const { return formed_ ? formed_->n : column_.size(); }

  // The value of point i; formed alone, it costs a polynomial on the x87.
  double At(size_t i) const {
    if (!formed_) return column_[i];
    const Formed& p = *formed_;
    if (p.what == Formed::What::Measured) return p.y[i];
    const float f = corvan::EvalPoly(p.x[i], p.coef.data(), Mmax());
    return p.what == Formed::What::Residuals ? ChartValues::Difference(p.y[i], f) : double(f);
  }

  // Calls f(from, to, valueAt) for consecutive blocks covering [begin, end),
  // valueAt(i) the value of point i for from <= i < to: one block for
  // values held in memory, blocks of a few thousand values formed by the
  // fastest route otherwise.
  template <class F>
  void Blocks(size_t begin, size_t end, const F& f) const {
    if (!formed_) {
      column_.Visit([&](const auto& valueAt) { f(begin, end, valueAt); });
      return;
    }
    const Formed& p = *formed_;
    const float* y = p.y;
    if (p.what == Formed::What::Measured) {
      f(begin, end, [y](size_t i) { return double(y[i]); });
      return;
    }
    constexpr size_t kBlock = 4096;
    float fitted[kBlock];
    for (size_t from = begin; from < end; from += kBlock) {
      const size_t to = std::min(end, from + kBlock);
      corvan::FitPolynomial(p.x + from, p.coef.data(), Mmax(), 0, to - from, fitted);
      const float* at = fitted - from;  // at[i] for from <= i < to
      if (p.what == Formed::What::Residuals) {
        f(from, to, [y, at](size_t i) { return ChartValues::Difference(y[i], at[i]); });
      } else {
        f(from, to, [at](size_t i) { return double(at[i]); });
      }
    }
  }

  // The values held in memory: the column itself, or the values formed
  // into columns of their own (a copy of y, the fitted singles, or both for
  // the residuals), for a chart that must put them in chart order.
  ChartValues Held() const;
  // Whether the values are held in memory: Held costs nothing.
  bool IsHeld() const { return !formed_; }

 private:
  int32_t Mmax() const { return int32_t(formed_->coef.size()) - 1; }

  ChartValues column_;
  std::shared_ptr<const Formed> formed_;
};
