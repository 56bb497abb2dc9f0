// The numbers of a chart series held as columns of the data set's own
// width: millions of points then cost 4 or 8 bytes per value, not the 16
// of a point of the chart library, and the x column is shared.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// One column of y values: singles, doubles, or the difference a - b of two
// single columns formed in the extended format and narrowed to double, the
// way the assessment forms a residual, so that residuals need no column of
// their own.
class ChartValues {
 public:
  using Singles = std::shared_ptr<const std::vector<float>>;
  using Doubles = std::shared_ptr<const std::vector<double>>;

  ChartValues() = default;
  explicit ChartValues(Singles singles) : singles_(std::move(singles)) {}
  explicit ChartValues(Doubles doubles) : doubles_(std::move(doubles)) {}
  ChartValues(Singles minuend, Singles subtrahend)
      : singles_(std::move(minuend)), subtrahend_(std::move(subtrahend)) {}

  static double Difference(float a, float b) {
    return static_cast<double>(static_cast<long double>(a) - static_cast<long double>(b));
  }

  double operator[](size_t i) const {
    if (doubles_) return (*doubles_)[i];
    if (subtrahend_) return Difference((*singles_)[i], (*subtrahend_)[i]);
    return (*singles_)[i];
  }
  size_t size() const { return doubles_ ? doubles_->size() : singles_ ? singles_->size() : 0; }

  // Calls f with a reader of the values (i -> double) of the column's own
  // form, so that a loop over millions of them is made once for each form
  // rather than asking the form at every value.
  template <class F>
  decltype(auto) Visit(F&& f) const {
    if (doubles_) {
      const double* d = doubles_->data();
      return f([d](size_t i) { return d[i]; });
    }
    const float* a = singles_ ? singles_->data() : nullptr;
    if (subtrahend_) {
      const float* b = subtrahend_->data();
      return f([a, b](size_t i) { return Difference(a[i], b[i]); });
    }
    return f([a](size_t i) { return double(a[i]); });
  }

 private:
  Singles singles_;
  Doubles doubles_;
  Singles subtrahend_;
};
