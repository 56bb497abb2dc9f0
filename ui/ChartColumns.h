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

 private:
  Singles singles_;
  Doubles doubles_;
  Singles subtrahend_;
};
