/*
 * Forms a series' values into columns in memory, the fit in parallel parts, unless a column is
 * held already.
 */
#include "SeriesValues.h"

#include "InParts.h"

ChartValues SeriesValues::Held() const {
  if (!formed_) return column_;
  const Formed& p = *formed_;
  // A lambda, so that fitted values alone never pay for a copy of y.
  const auto measured = [&] {
    return ChartValues::Singles(std::make_shared<corvan::SingleColumn>(p.y, p.y + p.n));
  };
  if (p.what == Formed::What::Measured) return ChartValues(measured());
  auto fitted = std::make_shared<corvan::SingleColumn>(p.n);
  corvan::InParts(p.n, corvan::ThreadsFor(p.n, size_t{1} << 16),
                  [&](size_t, size_t begin, size_t end) {
                    corvan::FitPolynomial(p.x, p.coef.data(), Mmax(), begin, end, fitted->data());
                  });
  if (p.what == Formed::What::Fitted) return ChartValues(ChartValues::Singles(fitted));
  // Measured first, fitted as subtrahend: the residuals stay two columns of singles, not yet
  // subtracted.
  return ChartValues(measured(), ChartValues::Singles(fitted));
}
