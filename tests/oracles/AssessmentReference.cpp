#include "AssessmentReference.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace corvan {

namespace {

// x^k for k >= 0 in the extended format, by squaring and multiplying through
// the bits of k from the lowest.  The order of the products fixes the last
// bits of each power, and with them the fitted values.  x^0 is 1 for every
// x, zero and NaN included.
long double IntegerPower(long double x, int32_t k) {
  long double result = 1.0L;
  long double square = x;
  for (;;) {
    if (k & 1) result *= square;
    k >>= 1;
    if (k == 0) return result;
    square *= square;
  }
}

// Whether point j comes before point i in chart order: ascending x, equal x
// in data-set order.  A NaN x goes after every number, so that the order
// stays a strict weak ordering whatever the data.
bool ChartBefore(const float* x, size_t j, size_t i) {
  const bool jNan = std::isnan(x[j]);
  const bool iNan = std::isnan(x[i]);
  if (jNan != iNan) return iNan;
  if (!jNan && x[j] != x[i]) return x[j] < x[i];
  return j < i;
}

// The point advised for deletion, counted from 1 in chart order: the first
// point, in that order, whose residual is the one of largest magnitude (the
// negative one when a positive and a negative residual tie), whose index in
// the data set goes to index.  Needs finite residuals, at least one of them.
int32_t FindWorstPoint(const float* x, const std::vector<double>& residuals, int32_t& index) {
  double rmax = residuals[0];
  double rmin = residuals[0];
  for (double r : residuals) {
    if (r > rmax) rmax = r;
    if (r < rmin) rmin = r;
  }
  const double e = std::fabs(rmin) >= std::fabs(rmax) ? rmin : rmax;

  // Rather than sorting, pick the first such point in chart order and count
  // the points before it.
  const size_t n = residuals.size();
  size_t chosen = n;
  for (size_t i = 0; i < n; ++i) {
    if (residuals[i] == e && (chosen == n || ChartBefore(x, i, chosen))) {
      chosen = i;
    }
  }
  int32_t before = 0;
  for (size_t j = 0; j < n; ++j) {
    if (ChartBefore(x, j, chosen)) ++before;
  }
  index = static_cast<int32_t>(chosen);
  return before + 1;
}

float EvalPolyReference(float x, const float* coef, int32_t mmax) {
  float sum = 0.0f;
  for (int32_t k = 0; k <= mmax; ++k) {
    const long double p = IntegerPower(x, k);
    sum = static_cast<float>(static_cast<long double>(sum) + p * static_cast<long double>(coef[k]));
  }
  return sum;
}

}  // namespace

FitAssessment AssessFitReference(const float* x, const float* y, int32_t numPoints, FitKind kind,
                                 const float* coef, int32_t mmax) {
  FitAssessment a;
  const size_t n = numPoints > 0 ? static_cast<size_t>(numPoints) : 0;
  // The oracle keeps every value as a double, as it first did; the fast
  // assessment's columns are compared with these value by value.
  std::vector<double> fittedValues(n), residualValues(n);

  if (kind == FitKind::Polynomial) {
    for (size_t i = 0; i < n; ++i) {
      const float f = EvalPolyReference(x[i], coef, mmax);
      fittedValues[i] = f;
      residualValues[i] = static_cast<double>(static_cast<long double>(y[i]) - f);
    }
  } else if (n > 0) {
    const double amplitude =
        static_cast<double>(std::exp(static_cast<long double>(static_cast<double>(coef[0]))));
    const long double exponent = static_cast<double>(coef[1]);
    for (size_t i = 0; i < n; ++i) {
      const long double fitted = std::pow(static_cast<long double>(x[i]), exponent) * amplitude;
      fittedValues[i] = static_cast<double>(fitted);
      residualValues[i] = static_cast<double>(y[i] - fitted);
    }
  }

  float sumSquares = 0.0f;
  for (double r : residualValues) {
    const long double wide = r;
    sumSquares = static_cast<float>(sumSquares + wide * wide);
  }
  a.SumSquares = sumSquares;

  float s = std::numeric_limits<float>::quiet_NaN();
  if (n >= 3) {
    const double q =
        static_cast<double>(static_cast<long double>(sumSquares) / static_cast<long double>(n - 2));
    s = static_cast<float>(std::sqrt(static_cast<long double>(q)));
  }
  a.StdDev = s;
  a.Poor = std::isnan(s) || s > 0.5f;
  if (a.Poor && std::isfinite(s)) a.WorstPoint = FindWorstPoint(x, residualValues, a.WorstIndex);

  a.Fitted =
      ValueColumn(std::make_shared<const DoubleColumn>(fittedValues.begin(), fittedValues.end()));
  a.Residuals = ValueColumn(
      std::make_shared<const DoubleColumn>(residualValues.begin(), residualValues.end()));

  a.FooterText = FooterLine(s, a.Poor, a.WorstPoint);
  return a;
}

}  // namespace corvan
