/*
 * Turns two columns of points into polynomial coefficients by trying routes in order of what the
 * data allow. A scan of the points comes first, since its range and distinct x values decide the
 * route. The exact routes return rationals that are rounded straight into coef, while floating
 * results wait in a local buffer until their error bounds have been tested.
 */
#include "FitPolynomial.h"

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "ExactFit.h"
#include "ExactNumbers.h"
#include "PointScan.h"
#include "StreamFit.h"

namespace quelmar {
namespace {

void Fill(float* coef, int32_t degree, float value) {
  for (int32_t i = 0; i <= degree; ++i) coef[i] = value;
}

void StoreRounded(const std::vector<mpq_class>& exact, float* coef) {
  for (size_t i = 0; i < exact.size(); ++i) coef[i] = RoundToFloat(exact[i]);
}

// True when every value within `bound` of `value` rounds to the same float
// (sign of zero included) as `value` itself, which is then in `rounded`.
bool RoundingIsSettled(const mpq_class& value, long double bound, float& rounded) {
  rounded = RoundToFloat(value);
  // ExactValue takes only finite input, and an infinite bound settles nothing.
  if (!std::isfinite(bound)) return false;
  const mpq_class margin = ExactValue(bound);
  const auto bits = std::bit_cast<uint32_t>(rounded);
  // Rounding is monotonic, so if both ends of the interval give the same bits, everything between
  // them does too.
  return std::bit_cast<uint32_t>(RoundToFloat(value - margin)) == bits &&
         std::bit_cast<uint32_t>(RoundToFloat(value + margin)) == bits;
}

}  // namespace

void FitPolynomial(float* const* points, float* coef, int32_t count, int32_t degree,
                   float precision, Method method) {
  if (coef == nullptr || degree < 0) return;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  if (degree > kMaxDegree) return Fill(coef, degree, nan);
  if (count <= 0) return Fill(coef, degree, 0.0f);
  if (points == nullptr || points[0] == nullptr || points[1] == nullptr) {
    return Fill(coef, degree, nan);
  }
  const float* x = points[0];
  const float* y = points[1];
  const auto n = static_cast<size_t>(count);
  const auto unknowns = static_cast<size_t>(degree) + 1;

  const PointScan scan = ScanPoints(x, y, n, unknowns);
  // Must precede the size test: a non-finite scan leaves distinctX empty, which would pass as few
  // distinct values.
  if (!scan.finite) return Fill(coef, degree, nan);
  if (scan.distinctX.size() <= unknowns) {
    return StoreRounded(ExactThroughGroupMeans(x, y, n, degree, scan.distinctX), coef);
  }
  if (method == Method::kExactOnly) return StoreRounded(ExactLeastSquares(x, y, n, degree), coef);

  const StreamFitResult fit = StreamFit(x, y, n, degree, scan.xMin, scan.xMax, precision);
  if (!fit.solved) return StoreRounded(ExactLeastSquares(x, y, n, degree), coef);
  std::vector<float> rounded(unknowns);
  bool settled = true;
  for (size_t i = 0; i < unknowns; ++i) {
    // The call stands left of && so that rounded[i] is filled even after an earlier coefficient
    // failed.
    settled = RoundingIsSettled(fit.coefficients[i], fit.errorBound[i], rounded[i]) && settled;
  }
  // At degree 9 each point costs 19 terms, so 13,157 points (249,983) pass and 13,158 (250,002) do
  // not.
  const bool affordable = n * (2 * unknowns - 1) <= kExactBudget;
  if (!settled && affordable && method == Method::kAutomatic) {
    return StoreRounded(ExactLeastSquares(x, y, n, degree), coef);
  }
  for (size_t i = 0; i < unknowns; ++i) coef[i] = rounded[i];
}

}  // namespace quelmar
