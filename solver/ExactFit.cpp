#include "ExactFit.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "ExactNumbers.h"

namespace quelmar {
namespace {

// Scaling of one data column to integers: value = integer * 2^exponent.
struct ColumnScale {
  long exponent = LONG_MAX;  // the smallest exponent among non-zero values
  long widest = 0;           // the largest bit length of a scaled value
};

ColumnScale ScaleOf(const float* values, size_t count) {
  ColumnScale scale;
  long highest = LONG_MIN;
  for (size_t i = 0; i < count; ++i) {
    const Dyadic d = DecomposeFloat(values[i]);
    if (d.mantissa == 0) continue;
    scale.exponent = std::min(scale.exponent, d.exponent);
    highest = std::max(highest, d.exponent + 24);
  }
  if (scale.exponent == LONG_MAX) {
    scale.exponent = 0;
  } else {
    scale.widest = highest - scale.exponent;
  }
  return scale;
}

// Sets `out` to the integer value / 2^exponent (exact by choice of exponent).
void ScaledInteger(float value, long exponent, mpz_t out) {
  const Dyadic d = DecomposeFloat(value);
  mpz_set_si(out, static_cast<long>(d.mantissa));
  if (d.mantissa != 0) mpz_mul_2exp(out, out, static_cast<mp_bitcnt_t>(d.exponent - exponent));
}

// Solves A z = b for integer A whose leading principal minors are all
// non-zero (a positive definite Gram matrix), by fraction-free (Bareiss)
// elimination and fraction-free back substitution: every division is exact,
// so the intermediate numbers stay the size of minors of A.
std::vector<mpq_class> SolveIntegerSystem(std::vector<std::vector<mpz_class>> a,
                                          std::vector<mpz_class> b) {
  const size_t n = b.size();
  mpz_class previous = 1;
  mpz_class t;
  for (size_t k = 0; k + 1 < n; ++k) {
    for (size_t i = k + 1; i < n; ++i) {
      for (size_t j = k + 1; j < n; ++j) {
        t = a[k][k] * a[i][j];
        mpz_submul(t.get_mpz_t(), a[i][k].get_mpz_t(), a[k][j].get_mpz_t());
        mpz_divexact(a[i][j].get_mpz_t(), t.get_mpz_t(), previous.get_mpz_t());
      }
      t = a[k][k] * b[i];
      mpz_submul(t.get_mpz_t(), a[i][k].get_mpz_t(), b[k].get_mpz_t());
      mpz_divexact(b[i].get_mpz_t(), t.get_mpz_t(), previous.get_mpz_t());
      a[i][k] = 0;
    }
    previous = a[k][k];
  }
  // The last pivot is det A, and det A * z_i is an integer (Cramer's rule).
  const mpz_class det = a[n - 1][n - 1];
  std::vector<mpz_class> scaled(n);
  for (size_t i = n; i-- > 0;) {
    t = det * b[i];
    for (size_t j = i + 1; j < n; ++j)
      mpz_submul(t.get_mpz_t(), a[i][j].get_mpz_t(), scaled[j].get_mpz_t());
    mpz_divexact(scaled[i].get_mpz_t(), t.get_mpz_t(), a[i][i].get_mpz_t());
  }
  std::vector<mpq_class> z(n);
  for (size_t i = 0; i < n; ++i) {
    z[i] = mpq_class(scaled[i], det);
    z[i].canonicalize();
  }
  return z;
}

// Solves A z = b in rationals by Gaussian elimination; A is positive
// definite, so no pivot is zero.
std::vector<mpq_class> SolveRationalSystem(std::vector<std::vector<mpq_class>> a,
                                           std::vector<mpq_class> b) {
  const size_t n = b.size();
  for (size_t k = 0; k < n; ++k) {
    for (size_t i = k + 1; i < n; ++i) {
      const mpq_class factor = a[i][k] / a[k][k];
      for (size_t j = k; j < n; ++j) a[i][j] -= factor * a[k][j];
      b[i] -= factor * b[k];
    }
  }
  std::vector<mpq_class> z(n);
  for (size_t i = n; i-- > 0;) {
    mpq_class sum = b[i];
    for (size_t j = i + 1; j < n; ++j) sum -= a[i][j] * z[j];
    z[i] = sum / a[i][i];
  }
  return z;
}

mpq_class TimesPowerOfTwo(mpq_class value, long exponent) {
  if (exponent >= 0) {
    mpq_mul_2exp(value.get_mpq_t(), value.get_mpq_t(), static_cast<mp_bitcnt_t>(exponent));
  } else {
    mpq_div_2exp(value.get_mpq_t(), value.get_mpq_t(), static_cast<mp_bitcnt_t>(-exponent));
  }
  return value;
}

}  // namespace

std::vector<mpq_class> ExactLeastSquares(const float* x, const float* y, size_t count, int degree) {
  const ColumnScale xs = ScaleOf(x, count);
  const ColumnScale ys = ScaleOf(y, count);
  const int unknowns = degree + 1;
  const int powers = 2 * degree + 1;

  // Power sums S[k] = sum X^k and T[k] = sum X^k Y of the scaled integers.
  // When X or |Y| fits a machine word the multiplications take it as one.
  std::vector<mpz_class> s(powers), t(unknowns);
  const bool xFitsWord = xs.widest <= 62;
  const bool yFitsWord = ys.widest <= 63;
  mpz_class bigX, bigY, power;
  for (size_t i = 0; i < count; ++i) {
    ScaledInteger(x[i], xs.exponent, bigX.get_mpz_t());
    ScaledInteger(y[i], ys.exponent, bigY.get_mpz_t());
    const long wordX = xFitsWord ? mpz_get_si(bigX.get_mpz_t()) : 0;
    const int signY = sgn(bigY);
    const unsigned long wordY = yFitsWord ? mpz_get_ui(bigY.get_mpz_t()) : 0;  // |Y|
    power = 1;
    for (int k = 0; k < powers; ++k) {
      mpz_add(s[k].get_mpz_t(), s[k].get_mpz_t(), power.get_mpz_t());
      if (k < unknowns && signY != 0) {
        if (!yFitsWord) {
          mpz_addmul(t[k].get_mpz_t(), power.get_mpz_t(), bigY.get_mpz_t());
        } else if (signY > 0) {
          mpz_addmul_ui(t[k].get_mpz_t(), power.get_mpz_t(), wordY);
        } else {
          mpz_submul_ui(t[k].get_mpz_t(), power.get_mpz_t(), wordY);
        }
      }
      if (k + 1 == powers) break;
      if (xFitsWord) {
        mpz_mul_si(power.get_mpz_t(), power.get_mpz_t(), wordX);
      } else {
        mpz_mul(power.get_mpz_t(), power.get_mpz_t(), bigX.get_mpz_t());
      }
      if (sgn(power) == 0) break;
    }
  }

  // With x = X 2^ex and y = Y 2^ey the normal equations in the unknowns
  // a_j 2^(j ex - ey) have exactly the integer matrix S[i+j] and right side T.
  std::vector<std::vector<mpz_class>> gram(unknowns, std::vector<mpz_class>(unknowns));
  for (int i = 0; i < unknowns; ++i) {
    for (int j = 0; j < unknowns; ++j) gram[i][j] = s[i + j];
  }
  std::vector<mpq_class> z = SolveIntegerSystem(std::move(gram), std::move(t));
  for (int j = 0; j < unknowns; ++j) z[j] = TimesPowerOfTwo(z[j], ys.exponent - j * xs.exponent);
  return z;
}

std::vector<mpq_class> ExactThroughGroupMeans(const float* x, const float* y, size_t count,
                                              int degree, const std::vector<float>& distinctX) {
  const size_t groups = distinctX.size();
  const ColumnScale ys = ScaleOf(y, count);
  std::vector<mpz_class> ySums(groups);
  std::vector<unsigned long> members(groups, 0);
  mpz_class bigY;
  for (size_t i = 0; i < count; ++i) {
    const size_t g = static_cast<size_t>(std::find(distinctX.begin(), distinctX.end(), x[i]) -
                                         distinctX.begin());
    ScaledInteger(y[i], ys.exponent, bigY.get_mpz_t());
    ySums[g] += bigY;
    ++members[g];
  }

  // W[g][k] = v_g^k, the Vandermonde rows of the distinct values.
  const int unknowns = degree + 1;
  std::vector<std::vector<mpq_class>> w(groups, std::vector<mpq_class>(unknowns));
  std::vector<mpq_class> means(groups);
  for (size_t g = 0; g < groups; ++g) {
    const mpq_class v = ExactValue(distinctX[g]);
    w[g][0] = 1;
    for (int k = 1; k < unknowns; ++k) w[g][k] = w[g][k - 1] * v;
    means[g] = TimesPowerOfTwo(mpq_class(ySums[g]), ys.exponent) / mpq_class(members[g]);
  }
  std::vector<std::vector<mpq_class>> wwt(groups, std::vector<mpq_class>(groups));
  for (size_t a = 0; a < groups; ++a) {
    for (size_t b = 0; b < groups; ++b) {
      mpq_class sum = 0;
      for (int k = 0; k < unknowns; ++k) sum += w[a][k] * w[b][k];
      wwt[a][b] = sum;
    }
  }
  const std::vector<mpq_class> z = SolveRationalSystem(std::move(wwt), std::move(means));
  std::vector<mpq_class> coef(unknowns);
  for (int k = 0; k < unknowns; ++k) {
    mpq_class sum = 0;
    for (size_t g = 0; g < groups; ++g) sum += w[g][k] * z[g];
    coef[k] = sum;
  }
  return coef;
}

}  // namespace quelmar
