// A column of values read as doubles, held in the narrowest form that gives
// them back to the bit: singles, doubles, or the difference a - b of two
// single columns formed in the extended format and narrowed to double, the
// way the assessment forms a residual.  A fit over millions of points then
// keeps 4 bytes per value where it needs no more, a residual column needs no
// storage of its own, and the chart shares the columns instead of copying
// them: the storage is shared and never written once the column is made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "DefaultInitAllocator.h"

namespace corvan {

// The storage of a column: filled once after it is made, so made without
// zeroing.
using SingleColumn = std::vector<float, DefaultInitAllocator<float>>;
using DoubleColumn = std::vector<double, DefaultInitAllocator<double>>;

class ValueColumn {
 public:
  using Singles = std::shared_ptr<const SingleColumn>;
  using Doubles = std::shared_ptr<const DoubleColumn>;

  ValueColumn() = default;
  explicit ValueColumn(Singles singles) : singles_(std::move(singles)) {}
  explicit ValueColumn(Doubles doubles) : doubles_(std::move(doubles)) {}
  // minuend[i] - subtrahend[i], as Difference forms it; both of one size.
  ValueColumn(Singles minuend, Singles subtrahend)
      : singles_(std::move(minuend)), subtrahend_(std::move(subtrahend)) {}

  // b is widened onto the x87 stack and a subtracted from memory, as the
  // compiler first formed the residual y - f: a signalling NaN read from
  // memory then yields to a quiet NaN on the stack, where widening a first
  // would quiet it and let the larger payload win.  The instructions are
  // fixed here so that which NaN comes out does not depend on how a
  // compiler arranges the expression around a call.
  static double Difference(float a, float b) {
#if defined(__x86_64__) || defined(__i386__)
    long double r;
    asm("flds %2\n\tfsubrs %1" : "=t"(r) : "m"(a), "m"(b));
    return static_cast<double>(r);
#else
    return static_cast<double>(static_cast<long double>(a) - b);
#endif
  }

  double operator[](size_t i) const {
    if (doubles_) return (*doubles_)[i];
    if (subtrahend_) return Difference((*singles_)[i], (*subtrahend_)[i]);
    return (*singles_)[i];
  }
  size_t size() const { return doubles_ ? doubles_->size() : singles_ ? singles_->size() : 0; }
  bool empty() const { return size() == 0; }

  // The storage behind the column: the singles (the minuend of a
  // difference), the subtrahend of a difference, the doubles; null where
  // the column has none of that kind.
  const Singles& SinglesPart() const { return singles_; }
  const Singles& Subtrahend() const { return subtrahend_; }
  const Doubles& DoublesPart() const { return doubles_; }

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
    return f([a](size_t i) { return static_cast<double>(a[i]); });
  }

  // Read-only iteration, so that the column compares and prints as the
  // vector of doubles it stands for.
  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = double;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = double;

    const_iterator() = default;
    const_iterator(const ValueColumn* column, size_t i) : column_(column), i_(i) {}
    double operator*() const { return (*column_)[i_]; }
    double operator[](difference_type k) const { return (*column_)[i_ + k]; }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++i_;
      return old;
    }
    const_iterator& operator--() {
      --i_;
      return *this;
    }
    const_iterator operator--(int) {
      const_iterator old = *this;
      --i_;
      return old;
    }
    const_iterator& operator+=(difference_type k) {
      i_ += k;
      return *this;
    }
    const_iterator& operator-=(difference_type k) {
      i_ -= k;
      return *this;
    }
    friend const_iterator operator+(const_iterator it, difference_type k) { return it += k; }
    friend const_iterator operator+(difference_type k, const_iterator it) { return it += k; }
    friend const_iterator operator-(const_iterator it, difference_type k) { return it -= k; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
      return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      return a.i_ == b.i_;
    }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) {
      return a.i_ <=> b.i_;
    }

   private:
    const ValueColumn* column_ = nullptr;
    size_t i_ = 0;
  };
  using iterator = const_iterator;
  using value_type = double;
  using size_type = size_t;

  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  operator std::vector<double>() const { return {begin(), end()}; }
  friend bool operator==(const ValueColumn& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < b.size(); ++i) {
      if (!(a[i] == b[i])) return false;
    }
    return true;
  }

 private:
  Singles singles_;
  Doubles doubles_;
  Singles subtrahend_;
};

}  // namespace corvan
