// The whole fit behind the exported routine: what each argument may be,
// and which method answers.
//
// The answer is the exact least-squares polynomial of the single-precision
// points, each coefficient rounded correctly to single precision:
//  - at most degree+1 distinct x: the exact minimum-norm solution in the raw
//    coefficients (through the mean y at each distinct x);
//  - otherwise the streaming floating method, whose result is kept when its
//    error bound shows that every coefficient rounds to the same float as
//    the exact value would; else the exact rational method settles it, as
//    long as that costs no more than kExactBudget power-sum terms (or
//    whatever it costs, when the floating method failed outright).
#pragma once

#include <cstddef>
#include <cstdint>

namespace quelmar {

// Degrees 0..kMaxDegree are fitted.  The program asks for 1..9.
inline constexpr int32_t kMaxDegree = 20;

// Points times power sums, 2*degree+1 per point, up to which the exact
// method may be run to settle a coefficient the floating one cannot: about
// 10 ms of work, 13,000 points at degree 9 or 83,000 at degree 1.  Beyond
// it the floating result stands, correctly rounded unless a coefficient
// lies within about 1e-13 of its own size of a rounding boundary or is
// exactly zero.
inline constexpr size_t kExactBudget = 250'000;

enum class Method {
  kAutomatic,     // as described above
  kExactOnly,     // always the exact rational method
  kFloatingOnly,  // the floating method's rounding, never settled exactly
};

// Fills coef[0..degree] for the points (points[0][i], points[1][i]),
// i < count.  Never writes past coef[degree], never changes the points,
// never reads past count.  Cases outside a normal fit:
//  - coef null, or degree < 0: nothing is written;
//  - degree > kMaxDegree: coef[0..degree] are NaN;
//  - count <= 0: coef[0..degree] are 0 (no data, the zero polynomial);
//  - count > 0 with a null column, or any x or y infinite or NaN:
//    coef[0..degree] are NaN.
// `precision` steers only the refinement of the floating method (see
// StreamFit.h); the exact method has nothing to refine.
void FitPolynomial(float* const* points, float* coef, int32_t count, int32_t degree,
                   float precision, Method method = Method::kAutomatic);

}  // namespace quelmar
