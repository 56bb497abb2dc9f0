#include "ResidualValues.h"

#include "PolynomialValues.h"
#include "ValueColumn.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CORVAN_DOUBLE_ROUTE 1
#include <immintrin.h>
#endif

namespace corvan {

namespace {

#ifdef CORVAN_DOUBLE_ROUTE

// The x87 forms y - f with a 64-bit significand and rounds that to a
// double; the doubles round the exact difference once.  Where the exact
// difference is a double both give it, so the route keeps d = y - f where
// TwoSum's error term says d is exact.  Only two finite numbers can pass:
// an infinity or a NaN among them leaves the error term NaN, and a NaN's
// payload stays the x87's to choose.
__attribute__((target("avx2"))) size_t FormResidualsInDoubles(const float* y, const float* fitted,
                                                              size_t count, double* residuals) {
  const __m256d zero = _mm256_setzero_pd();
  size_t i = 0;
  for (; count - i >= 4; i += 4) {
    const __m256d a = _mm256_cvtps_pd(_mm_loadu_ps(y + i));
    const __m256d b = _mm256_cvtps_pd(_mm_loadu_ps(fitted + i));
    const __m256d d = _mm256_sub_pd(a, b);
    // TwoSum of a and -b: d + error is exactly a - b.
    const __m256d bb = _mm256_sub_pd(a, d);
    const __m256d error =
        _mm256_add_pd(_mm256_sub_pd(a, _mm256_add_pd(d, bb)), _mm256_sub_pd(bb, b));
    _mm256_storeu_pd(residuals + i, d);
    const int exact = _mm256_movemask_pd(_mm256_cmp_pd(error, zero, _CMP_EQ_OQ));
    if (exact != 0xf) {
      for (int lane = 0; lane < 4; ++lane) {
        if (!(exact >> lane & 1))
          residuals[i + lane] = ValueColumn::Difference(y[i + lane], fitted[i + lane]);
      }
    }
  }
  return i;
}

#endif  // CORVAN_DOUBLE_ROUTE

}  // namespace

void FormResiduals(const float* y, const float* fitted, size_t count, double* residuals,
                   NarrowingRoute route) {
  size_t i = 0;
#ifdef CORVAN_DOUBLE_ROUTE
  if (route != NarrowingRoute::Extended && DoubleRouteAvailable()) {
    i = FormResidualsInDoubles(y, fitted, count, residuals);
  }
#else
  (void)route;
#endif
  for (; i < count; ++i) residuals[i] = ValueColumn::Difference(y[i], fitted[i]);
}

}  // namespace corvan
