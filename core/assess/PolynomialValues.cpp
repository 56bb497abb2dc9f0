#include "PolynomialValues.h"

#include <algorithm>
#include <cmath>

// The double route needs AVX2, asked of the processor at run time; the rest
// of the program is built for any x86-64.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CORVAN_DOUBLE_ROUTE 1
#include <immintrin.h>
#endif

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

// EvalPoly for a fixed highest power M of at most 9.  Each power of x is the
// very product IntegerPower forms, x^k built from x, x^2, x^4 and x^8 in the
// order of the bits of k from the lowest, so each power has the same bits;
// here they are formed once for all k.  (1 * v, where IntegerPower starts
// its product, is v itself for every v, NaN included.)  Needs coefficients
// that are numbers: the compiler may widen each once for all points, and a
// signalling NaN widened apart from its product meets a NaN of x otherwise
// than in EvalPoly, where the x87 lets the quiet operand win.  first is
// the sum after its term for x^0, the same for every point.
template <int M>
float EvalPolyOfDegree(float xs, const float* coef, float first) {
  static_assert(M >= 1 && M <= 9);
  long double p[10];
  const long double x = xs;
  p[1] = x;
  if constexpr (M >= 2) p[2] = x * x;
  if constexpr (M >= 3) p[3] = x * p[2];
  if constexpr (M >= 4) p[4] = p[2] * p[2];
  if constexpr (M >= 5) p[5] = x * p[4];
  if constexpr (M >= 6) p[6] = p[2] * p[4];
  if constexpr (M >= 7) p[7] = p[3] * p[4];
  if constexpr (M >= 8) p[8] = p[4] * p[4];
  if constexpr (M >= 9) p[9] = x * p[8];
  float sum = first;
  for (int k = 1; k <= M; ++k) {
    sum = static_cast<float>(static_cast<long double>(sum) +
                             p[k] * static_cast<long double>(coef[k]));
  }
  return sum;
}

// EvalPolyOfDegree<M> for the points begin .. end - 1, on the x87.  first
// is c[0] + 0.0f.
template <int M>
void FitOnX87(const float* coef, float first, const float* x, size_t begin, size_t end,
              float* fitted) {
  float c[M + 1];
  std::copy(coef, coef + M + 1, c);
  for (size_t i = begin; i < end; ++i) {
    // Left to itself the compiler widens the coefficients once and reloads
    // them in the wide format, which the x87 loads several times slower than
    // a single: the empty statement says c may have changed, so each product
    // reads its single afresh.
    asm("" : "+m"(c));
    fitted[i] = EvalPolyOfDegree<M>(x[i], c, first);
  }
}

#ifdef CORVAN_DOUBLE_ROUTE

// The double route.  For each term the x87 forms, in 64-bit significands,
//   T87 = x^k * c[k]   and   V87 = S + T87,
// and narrows V87 to the single S of the next term.  Doubles form the same
// T and V with 53-bit significands, four points to a vector.  Rounding to a
// single is a step function whose steps are at the halfway points between
// singles, so the double's single is the x87's whenever no halfway point
// lies between the double V and the x87 V.  With u = 2^-53:
//  - each power has at most four roundings (x^9 = x * ((x^2 x^2)^2)), each
//    term one more, so |T87 - T| < 5.1 u |T|;
//  - each sum one more, so |V87 - V| < 5.1 u |T| + 1.01 u |V|.
// Every |T| and |V| of a point is at most B = sum |c[k]| |x|^k, a little
// more for the roundings, so |V87 - V| < 6.2 u B.  The route takes the
// double's single F only when V - D and V + D, with D = 2^-48 B (32 u B),
// narrow to the same single: rounding is monotonic, so everything between
// them, V87 included, narrows to it too, with room for the roundings of
// B, V - D and V + D themselves.  One bound for all the terms of a point
// costs less than a margin for each.  The bound holds while no power or
// term leaves the doubles' normal range, which |x| from 2^-60 to 2^60 (or
// zero) ensures; every other x goes to the x87.  The same singles compared
// bit for bit keep a zero of either sign from being vouched for by its
// opposite, and an infinite or NaN B vouches for nothing.  On fitted data
// the x87 sees a few points in a million.
constexpr int kVectors = 8;              // vectors in flight per block
constexpr size_t kBlock = 4 * kVectors;  // points per block

template <int M>
__attribute__((target("avx2"))) size_t FitInDoubles(const float* coef, float first, const float* x,
                                                    size_t begin, size_t end, float* fitted) {
  __m256d c[M + 1];
  for (int k = 0; k <= M; ++k) c[k] = _mm256_set1_pd(coef[k]);
  const __m256d firstSize = _mm256_set1_pd(std::fabs(first));
  const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
  const __m256d xLow = _mm256_set1_pd(0x1p-60), xHigh = _mm256_set1_pd(0x1p60);
  const __m256d zero = _mm256_setzero_pd(), infinity = _mm256_set1_pd(INFINITY);
  const __m256d margin = _mm256_set1_pd(0x1p-48);
  const __m256i lowHalves = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
  size_t i = begin;
  for (; end - i >= kBlock; i += kBlock) {
    // Term by term across the block, so that eight independent chains keep
    // the units busy; one point's chain alone would wait on each rounding.
    // Each sum is held as the double of its single.
    __m256d terms[kVectors][M + 1];
    __m256d doubt[kVectors];
    __m128i ok[kVectors];
    __m256d s[kVectors];
    for (int j = 0; j < kVectors; ++j) {
      const __m256d xv = _mm256_cvtps_pd(_mm_loadu_ps(x + i + 4 * j));
      const __m256d ax = _mm256_and_pd(xv, magnitude);
      __m256d(&t)[M + 1] = terms[j];
      t[1] = xv;
      if constexpr (M >= 2) t[2] = _mm256_mul_pd(xv, xv);
      if constexpr (M >= 3) t[3] = _mm256_mul_pd(xv, t[2]);
      if constexpr (M >= 4) t[4] = _mm256_mul_pd(t[2], t[2]);
      if constexpr (M >= 5) t[5] = _mm256_mul_pd(xv, t[4]);
      if constexpr (M >= 6) t[6] = _mm256_mul_pd(t[2], t[4]);
      if constexpr (M >= 7) t[7] = _mm256_mul_pd(t[3], t[4]);
      if constexpr (M >= 8) t[8] = _mm256_mul_pd(t[4], t[4]);
      if constexpr (M >= 9) t[9] = _mm256_mul_pd(xv, t[8]);
      // The powers become the terms, and their sizes add up to the bound.
      __m256d bound = firstSize;
      for (int k = 1; k <= M; ++k) {
        t[k] = _mm256_mul_pd(t[k], c[k]);
        bound = _mm256_add_pd(bound, _mm256_and_pd(t[k], magnitude));
      }
      const __m256d inRange = _mm256_and_pd(
          _mm256_or_pd(_mm256_and_pd(_mm256_cmp_pd(ax, xLow, _CMP_GE_OQ),
                                     _mm256_cmp_pd(ax, xHigh, _CMP_LE_OQ)),
                       _mm256_cmp_pd(xv, zero, _CMP_EQ_OQ)),
          _mm256_cmp_pd(bound, infinity, _CMP_LT_OQ));
      // Each 64-bit mask narrowed to the 32-bit lane of its single.
      ok[j] = _mm256_castsi256_si128(
          _mm256_permutevar8x32_epi32(_mm256_castpd_si256(inRange), lowHalves));
      doubt[j] = _mm256_mul_pd(bound, margin);
      s[j] = _mm256_set1_pd(first);
    }
    for (int k = 1; k <= M; ++k) {
      for (int j = 0; j < kVectors; ++j) {
        const __m256d v = _mm256_add_pd(s[j], terms[j][k]);
        const __m128 high = _mm256_cvtpd_ps(_mm256_add_pd(v, doubt[j]));
        const __m128 low = _mm256_cvtpd_ps(_mm256_sub_pd(v, doubt[j]));
        ok[j] = _mm_and_si128(ok[j], _mm_cmpeq_epi32(_mm_castps_si128(high), _mm_castps_si128(low)));
        s[j] = _mm256_cvtps_pd(low);
      }
    }
    for (int j = 0; j < kVectors; ++j) {
      const size_t at = i + 4 * j;
      _mm_storeu_ps(fitted + at, _mm256_cvtpd_ps(s[j]));
      const int vouched = _mm_movemask_ps(_mm_castsi128_ps(ok[j]));
      if (vouched != 0xf) {
        for (int lane = 0; lane < 4; ++lane) {
          if (!(vouched >> lane & 1))
            fitted[at + lane] = EvalPolyOfDegree<M>(x[at + lane], coef, first);
        }
      }
    }
  }
  return i;
}

// The double route eight points to a vector, where the processor has
// AVX-512.  It vouches term by term, by the margin of each: V is taken when
// it lies closer to F than F's halfway points by more than
// 2^-50 (|V| + 4 |T|), NarrowsAlike's test (NarrowingRoute.h), several
// times the bound above.  Its values are FitInDoubles' (both are the
// x87's); which points it leaves to the x87 may differ.  (AVX-512F brings
// no fused multiply-add, so the compiler cannot fuse a product and its
// sum.)
constexpr size_t kWideBlock = 8 * kVectors;  // points per block

// _mm512_cvtps_pd and _mm512_cvtpd_ps with every lane chosen: the same
// instructions, without the unset source operand that GCC 12 takes for an
// uninitialised value.
__attribute__((target("avx512f"))) inline __m512d Widen(__m256 v) {
  return _mm512_maskz_cvtps_pd(0xff, v);
}
__attribute__((target("avx512f"))) inline __m256 Narrow(__m512d v) {
  return _mm512_maskz_cvtpd_ps(0xff, v);
}

template <int M>
__attribute__((target("avx512f"))) size_t FitInWideDoubles(const float* coef, float first,
                                                             const float* x, size_t begin,
                                                             size_t end, float* fitted) {
  __m512d c[M + 1];
  for (int k = 0; k <= M; ++k) c[k] = _mm512_set1_pd(coef[k]);
  const __m512d xLow = _mm512_set1_pd(0x1p-60), xHigh = _mm512_set1_pd(0x1p60);
  const __m512d zero = _mm512_setzero_pd(), four = _mm512_set1_pd(4.0);
  const __m512d margin = _mm512_set1_pd(0x1p-50), halfUlp = _mm512_set1_pd(0x1p-24);
  const __m512d oneHalf = _mm512_set1_pd(0.5);
  const __m256i exponentBits = _mm256_set1_epi32(0x7f800000);
  const __m256i fractionBits = _mm256_set1_epi32(0x7fffff);
  size_t i = begin;
  for (; end - i >= kWideBlock; i += kWideBlock) {
    __m512d p[M + 1][kVectors];
    __mmask8 ok[kVectors];
    __m256 s[kVectors];
    for (int j = 0; j < kVectors; ++j) {
      const __m512d xv = Widen(_mm256_loadu_ps(x + i + 8 * j));
      const __m512d ax = _mm512_abs_pd(xv);
      ok[j] = (_mm512_cmp_pd_mask(ax, xLow, _CMP_GE_OQ) & _mm512_cmp_pd_mask(ax, xHigh, _CMP_LE_OQ)) |
              _mm512_cmp_pd_mask(xv, zero, _CMP_EQ_OQ);
      p[1][j] = xv;
      if constexpr (M >= 2) p[2][j] = _mm512_mul_pd(xv, xv);
      if constexpr (M >= 3) p[3][j] = _mm512_mul_pd(xv, p[2][j]);
      if constexpr (M >= 4) p[4][j] = _mm512_mul_pd(p[2][j], p[2][j]);
      if constexpr (M >= 5) p[5][j] = _mm512_mul_pd(xv, p[4][j]);
      if constexpr (M >= 6) p[6][j] = _mm512_mul_pd(p[2][j], p[4][j]);
      if constexpr (M >= 7) p[7][j] = _mm512_mul_pd(p[3][j], p[4][j]);
      if constexpr (M >= 8) p[8][j] = _mm512_mul_pd(p[4][j], p[4][j]);
      if constexpr (M >= 9) p[9][j] = _mm512_mul_pd(xv, p[8][j]);
      s[j] = _mm256_set1_ps(first);
    }
    for (int k = 1; k <= M; ++k) {
      for (int j = 0; j < kVectors; ++j) {
        const __m512d t = _mm512_mul_pd(p[k][j], c[k]);
        const __m512d v = _mm512_add_pd(Widen(s[j]), t);
        const __m256 f = Narrow(v);
        const __m512d off = _mm512_abs_pd(_mm512_sub_pd(v, Widen(f)));
        const __m512d av = _mm512_abs_pd(v);
        const __m256i fb = _mm256_castps_si256(f);
        const __m512d scale =
            Widen(_mm256_castsi256_ps(_mm256_and_si256(fb, exponentBits)));
        const auto powerOfTwo = static_cast<__mmask8>(_mm256_movemask_ps(_mm256_castsi256_ps(
            _mm256_cmpeq_epi32(_mm256_and_si256(fb, fractionBits), _mm256_setzero_si256()))));
        __m512d room = _mm512_mul_pd(scale, halfUlp);
        room = _mm512_mask_mul_pd(room, powerOfTwo, room, oneHalf);
        const __m512d doubt =
            _mm512_mul_pd(_mm512_add_pd(av, _mm512_mul_pd(four, _mm512_abs_pd(t))), margin);
        ok[j] &= _mm512_cmp_pd_mask(_mm512_add_pd(off, doubt), room, _CMP_LT_OQ);
        s[j] = f;
      }
    }
    for (int j = 0; j < kVectors; ++j) {
      const size_t at = i + 8 * j;
      _mm256_storeu_ps(fitted + at, s[j]);
      if (ok[j] != 0xff) {
        for (int lane = 0; lane < 8; ++lane) {
          if (!(ok[j] >> lane & 1))
            fitted[at + lane] = EvalPolyOfDegree<M>(x[at + lane], coef, first);
        }
      }
    }
  }
  return i;
}

#endif  // CORVAN_DOUBLE_ROUTE

template <int M>
void FitPolynomialOfDegree(const float* x, const float* coef, size_t begin, size_t end,
                           float* fitted, NarrowingRoute route) {
  // The sum's first step, 0 + 1 * c[0] narrowed, is the same for every
  // point: c[0] itself, except that a negative zero comes out positive.
  const float first = coef[0] + 0.0f;
#ifdef CORVAN_DOUBLE_ROUTE
  if (route == NarrowingRoute::Fastest && WideRouteAvailable()) {
    begin = FitInWideDoubles<M>(coef, first, x, begin, end, fitted);
  }
  if ((route == NarrowingRoute::Fastest || route == NarrowingRoute::FourLanes) &&
      DoubleRouteAvailable()) {
    begin = FitInDoubles<M>(coef, first, x, begin, end, fitted);
  }
#else
  (void)route;
#endif
  FitOnX87<M>(coef, first, x, begin, end, fitted);
}

}  // namespace

float EvalPoly(float x, const float* coef, int32_t mmax) {
  float sum = 0.0f;
  for (int32_t k = 0; k <= mmax; ++k) {
    const long double p = IntegerPower(x, k);
    sum = static_cast<float>(static_cast<long double>(sum) + p * static_cast<long double>(coef[k]));
  }
  return sum;
}

bool WideRouteAvailable() {
#ifdef CORVAN_DOUBLE_ROUTE
  static const bool available = __builtin_cpu_supports("avx512f");
  return available;
#else
  return false;
#endif
}

bool DoubleRouteAvailable() {
#ifdef CORVAN_DOUBLE_ROUTE
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
#else
  return false;
#endif
}

// A NaN coefficient makes every fitted value NaN, and which NaN is
// EvalPoly's to say: the fixed-degree forms need coefficients that are
// numbers.
void FitPolynomial(const float* x, const float* coef, int32_t mmax, size_t begin, size_t end,
                   float* fitted, NarrowingRoute route) {
  const bool numbers =
      mmax >= 0 && std::none_of(coef, coef + mmax + 1, [](float c) { return std::isnan(c); });
  switch (numbers ? mmax : -1) {
    case 1:
      return FitPolynomialOfDegree<1>(x, coef, begin, end, fitted, route);
    case 2:
      return FitPolynomialOfDegree<2>(x, coef, begin, end, fitted, route);
    case 3:
      return FitPolynomialOfDegree<3>(x, coef, begin, end, fitted, route);
    case 4:
      return FitPolynomialOfDegree<4>(x, coef, begin, end, fitted, route);
    case 5:
      return FitPolynomialOfDegree<5>(x, coef, begin, end, fitted, route);
    case 6:
      return FitPolynomialOfDegree<6>(x, coef, begin, end, fitted, route);
    case 7:
      return FitPolynomialOfDegree<7>(x, coef, begin, end, fitted, route);
    case 8:
      return FitPolynomialOfDegree<8>(x, coef, begin, end, fitted, route);
    case 9:
      return FitPolynomialOfDegree<9>(x, coef, begin, end, fitted, route);
    default:
      for (size_t i = begin; i < end; ++i) fitted[i] = EvalPoly(x[i], coef, mmax);
  }
}

}  // namespace corvan
