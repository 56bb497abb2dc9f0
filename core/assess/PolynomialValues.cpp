#include "PolynomialValues.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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
// T and V with 53-bit significands, four or eight points to a vector.
// Rounding to a single is a step function whose steps are at the halfway
// points between singles, so the double's single is the x87's whenever no
// halfway point lies between the double V and the x87 V.  With u = 2^-53:
//  - each power has at most four roundings (x^9 = x * ((x^2 x^2)^2)), each
//    term one more, so |T87 - T| < 5.1 u |T|;
//  - each sum one more, so |V87 - V| < 5.1 u |T| + 1.01 u |V|.
// Every |T| and |V| of a point is at most B = sum |c[k] x^k|, a little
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
//
// One form serves both widths: a lane of eight takes the very operations
// of a lane of four, in the same order, so every value and every vouching
// is the same, and the four-lane tests hold for both.  (Neither AVX2 nor
// AVX-512F brings fused multiply-add, so the compiler cannot fuse a
// product and its sum.)
constexpr int kVectors = 8;  // vectors in flight per block

// Doubles, singles and their integer images, L to a vector.
template <int L>
struct Lanes {
  typedef double Doubles __attribute__((vector_size(8 * L)));
  typedef float Singles __attribute__((vector_size(4 * L)));
  typedef int64_t WideMask __attribute__((vector_size(8 * L)));
  typedef int32_t Mask __attribute__((vector_size(4 * L)));
};

// The steps between the widths, by the processor's own instructions (GCC
// lowers the generic conversions of four lanes through memory).  They take
// and give vectors by reference: a wide vector passed by value travels
// differently with and without the wider instructions, and FitInLanes is
// built for them only where it is inlined.
__attribute__((target("avx2"))) inline void Widen(const Lanes<4>::Singles& v,
                                                  Lanes<4>::Doubles& out) {
  out = (Lanes<4>::Doubles)_mm256_cvtps_pd((__m128)v);
}
__attribute__((target("avx2"))) inline void Narrow(const Lanes<4>::Doubles& v,
                                                   Lanes<4>::Singles& out) {
  out = (Lanes<4>::Singles)_mm256_cvtpd_ps((__m256d)v);
}
__attribute__((target("avx2"))) inline void NarrowMask(const Lanes<4>::WideMask& v,
                                                       Lanes<4>::Mask& out) {
  out = (Lanes<4>::Mask)_mm256_castsi256_si128(
      _mm256_permutevar8x32_epi32((__m256i)v, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7)));
}
__attribute__((target("avx2"))) inline bool AllSet(const Lanes<4>::Mask& v) {
  return _mm_movemask_ps((__m128)v) == 0xf;
}
// _mm512_cvtps_pd and _mm512_cvtpd_ps with every lane chosen: the same
// instructions, without the unset source operand that GCC 12 takes for an
// uninitialised value.
__attribute__((target("avx512f"))) inline void Widen(const Lanes<8>::Singles& v,
                                                     Lanes<8>::Doubles& out) {
  out = (Lanes<8>::Doubles)_mm512_maskz_cvtps_pd(0xff, (__m256)v);
}
__attribute__((target("avx512f"))) inline void Narrow(const Lanes<8>::Doubles& v,
                                                      Lanes<8>::Singles& out) {
  out = (Lanes<8>::Singles)_mm512_maskz_cvtpd_ps(0xff, (__m512d)v);
}
__attribute__((target("avx512f"))) inline void NarrowMask(const Lanes<8>::WideMask& v,
                                                          Lanes<8>::Mask& out) {
  out = (Lanes<8>::Mask)_mm512_maskz_cvtepi64_epi32(0xff, (__m512i)v);
}
__attribute__((target("avx512f"))) inline bool AllSet(const Lanes<8>::Mask& v) {
  return _mm256_movemask_ps((__m256)v) == 0xff;
}

// The double route for the points begin .. end - 1, L to a vector, as far
// as whole blocks go; returns where it stopped.  Inlined into a function
// built for the processor that has L lanes.
template <int M, int L>
inline __attribute__((always_inline)) size_t FitInLanes(const float* coef, float first,
                                                        const float* x, size_t begin, size_t end,
                                                        float* fitted) {
  using D = typename Lanes<L>::Doubles;
  using F = typename Lanes<L>::Singles;
  using Q = typename Lanes<L>::WideMask;
  using I = typename Lanes<L>::Mask;
  constexpr size_t kBlock = L * kVectors;  // points per block
  D c[M + 1];
  for (int k = 0; k <= M; ++k) c[k] = D{} + static_cast<double>(coef[k]);
  const D firstSize = D{} + std::fabs(static_cast<double>(first));
  const Q magnitude = Q{} + 0x7fffffffffffffffLL;
  size_t i = begin;
  for (; end - i >= kBlock; i += kBlock) {
    // Term by term across the block, so that eight independent chains keep
    // the units busy; one point's chain alone would wait on each rounding.
    // Each sum is held as the double of its single.
    D terms[kVectors][M + 1];
    D doubt[kVectors];
    I ok[kVectors];
    D s[kVectors];
    for (int j = 0; j < kVectors; ++j) {
      F xs;
      __builtin_memcpy(&xs, x + i + L * j, sizeof xs);
      D xv;
      Widen(xs, xv);
      const D ax = (D)((Q)xv & magnitude);
      D(&t)[M + 1] = terms[j];
      t[1] = xv;
      if constexpr (M >= 2) t[2] = xv * xv;
      if constexpr (M >= 3) t[3] = xv * t[2];
      if constexpr (M >= 4) t[4] = t[2] * t[2];
      if constexpr (M >= 5) t[5] = xv * t[4];
      if constexpr (M >= 6) t[6] = t[2] * t[4];
      if constexpr (M >= 7) t[7] = t[3] * t[4];
      if constexpr (M >= 8) t[8] = t[4] * t[4];
      if constexpr (M >= 9) t[9] = xv * t[8];
      // The powers become the terms, and their sizes add up to the bound.
      D bound = firstSize;
      for (int k = 1; k <= M; ++k) {
        t[k] = t[k] * c[k];
        bound = bound + (D)((Q)t[k] & magnitude);
      }
      const Q inRange = (((ax >= 0x1p-60) & (ax <= 0x1p60)) | (xv == 0.0)) & (bound < INFINITY);
      NarrowMask(inRange, ok[j]);
      doubt[j] = bound * 0x1p-48;
      s[j] = D{} + static_cast<double>(first);
    }
    for (int k = 1; k <= M; ++k) {
      for (int j = 0; j < kVectors; ++j) {
        const D v = s[j] + terms[j][k];
        F high, low;
        Narrow(v + doubt[j], high);
        Narrow(v - doubt[j], low);
        ok[j] &= (I)high == (I)low;
        Widen(low, s[j]);
      }
    }
    for (int j = 0; j < kVectors; ++j) {
      const size_t at = i + L * j;
      F values;
      Narrow(s[j], values);
      __builtin_memcpy(fitted + at, &values, sizeof values);
      if (!AllSet(ok[j])) {
        for (int lane = 0; lane < L; ++lane) {
          if (!ok[j][lane]) fitted[at + lane] = EvalPolyOfDegree<M>(x[at + lane], coef, first);
        }
      }
    }
  }
  return i;
}

template <int M>
__attribute__((target("avx2"))) size_t FitInDoubles(const float* coef, float first, const float* x,
                                                    size_t begin, size_t end, float* fitted) {
  return FitInLanes<M, 4>(coef, first, x, begin, end, fitted);
}

template <int M>
__attribute__((target("avx512f"))) size_t FitInWideDoubles(const float* coef, float first,
                                                             const float* x, size_t begin,
                                                             size_t end, float* fitted) {
  return FitInLanes<M, 8>(coef, first, x, begin, end, fitted);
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
