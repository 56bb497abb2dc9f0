// The streaming pass of the floating method: with t = (x - centre) * scale
// mapping the data onto [-1, 1], it sums the Chebyshev polynomials T_k(t)
// for k = 0..2m and T_k(t) y for k = 0..m.  Since T_i T_j = (T_{i+j} +
// T_{|i-j|}) / 2 these sums give the whole Gram matrix of the Chebyshev
// basis, a well-conditioned one, in one pass and O(m) memory.
#pragma once

#include <cstddef>
#include <vector>

namespace quelmar {

// An unevaluated sum hi + lo, |lo| <= ulp(hi) / 2.
struct DoubleDouble {
  double hi = 0.0;
  double lo = 0.0;
};

struct ChebyshevSums {
  double centre = 0.0;
  double scale = 0.0;                 // t = (x - centre) * scale, both roundings done in double
  std::vector<DoubleDouble> powers;   // sum T_k(t), k = 0..2m
  std::vector<DoubleDouble> moments;  // sum T_k(t) y, k = 0..m
  double absYSum = 0.0;               // sum |y|, for the error bound
  // Bounds on |computed - exact| of each sum, exact meaning the sums of
  // T_k(t) at the exact t of each point under the centre and scale above.
  std::vector<double> powerError;
  std::vector<double> momentError;
};

// Sums over the points; xMin < xMax.  Blocks of the sum are added exactly
// into double-double totals, so the rounding left is that of T_k itself and
// of a few terms per block.  threads 0 chooses by the cores and the number
// of points; any number gives the same bits, 1 sums on this thread alone.
ChebyshevSums SumChebyshev(const float* x, const float* y, size_t count, int degree, float xMin,
                           float xMax, size_t threads = 0);

}  // namespace quelmar
