#include "StreamFit.h"

#include <Eigen/Dense>

#include <cmath>
#include <cstdint>
#include <limits>

#include "ChebyshevSums.h"
#include "ExactNumbers.h"

namespace quelmar {
namespace {

using Matrix = Eigen::Matrix<long double, Eigen::Dynamic, Eigen::Dynamic>;
using Vector = Eigen::Matrix<long double, Eigen::Dynamic, 1>;
using Quad = __float128;

// Coefficients of T_j(t) in powers of t: entry [j][k] multiplies t^k.
std::vector<std::vector<int64_t>> ChebyshevToPowers(int degree) {
  std::vector<std::vector<int64_t>> tau(degree + 1, std::vector<int64_t>(degree + 1, 0));
  tau[0][0] = 1;
  if (degree >= 1) tau[1][1] = 1;
  for (int j = 2; j <= degree; ++j) {
    for (int k = 0; k <= degree; ++k) {
      tau[j][k] = (k > 0 ? 2 * tau[j - 1][k - 1] : 0) - tau[j - 2][k];
    }
  }
  return tau;
}

// |C[l][j]|, C[l][j] the coefficient of x^l in T_j(alpha x + beta), from the
// recurrence T_{j+1} = 2 (alpha x + beta) T_j - T_{j-1} run on polynomials in
// long double.  Its rounding is bounded by the same recurrence run on
// magnitudes (every term added), a few units of the last place of that;
// the margin added covers it.
Matrix ConversionWeights(long double alpha, long double beta, int degree) {
  const int n = degree + 1;
  Matrix c = Matrix::Zero(n, n);
  Matrix magnitude = Matrix::Zero(n, n);
  const long double absAlpha = std::fabs(alpha);
  const long double absBeta = std::fabs(beta);
  c(0, 0) = magnitude(0, 0) = 1.0L;
  if (degree >= 1) {
    c(0, 1) = beta;
    c(1, 1) = alpha;
    magnitude(0, 1) = absBeta;
    magnitude(1, 1) = absAlpha;
  }
  for (int j = 1; j < degree; ++j) {
    for (int l = 0; l <= j + 1; ++l) {
      const long double shifted = l > 0 ? c(l - 1, j) : 0.0L;
      const long double shiftedMagnitude = l > 0 ? magnitude(l - 1, j) : 0.0L;
      c(l, j + 1) = 2.0L * (alpha * shifted + beta * c(l, j)) - c(l, j - 1);
      magnitude(l, j + 1) =
          2.0L * (absAlpha * shiftedMagnitude + absBeta * magnitude(l, j)) + magnitude(l, j - 1);
    }
  }
  return c.cwiseAbs() + magnitude * (0x1p-56L * (degree + 1));
}

// The Gram system of the Chebyshev basis, in quadruple precision, with
// bounds on how far each entry may be from its exact value.
struct GramSystem {
  int size = 0;
  std::vector<Quad> gram;  // size x size, row-major
  std::vector<Quad> rhs;
  Matrix gramError;
  Vector rhsError;

  Quad Gram(int i, int j) const { return gram[static_cast<size_t>(i * size + j)]; }

  // rhs - gram * b, each product and sum in quadruple precision.
  Vector Residual(const Vector& b) const {
    Vector residual(size);
    for (int i = 0; i < size; ++i) {
      Quad sum = rhs[static_cast<size_t>(i)];
      for (int j = 0; j < size; ++j) sum -= Gram(i, j) * static_cast<Quad>(b(j));
      residual(i) = static_cast<long double>(sum);
    }
    return residual;
  }
};

Quad AsQuad(const DoubleDouble& value) { return static_cast<Quad>(value.hi) + value.lo; }

GramSystem BuildGram(const ChebyshevSums& sums, int degree) {
  GramSystem system;
  const int n = degree + 1;
  system.size = n;
  system.gram.resize(static_cast<size_t>(n * n));
  system.rhs.resize(static_cast<size_t>(n));
  system.gramError.resize(n, n);
  system.rhsError.resize(n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const int high = i + j;
      const int low = i > j ? i - j : j - i;
      system.gram[static_cast<size_t>(i * n + j)] =
          (AsQuad(sums.powers[high]) + AsQuad(sums.powers[low])) / 2;
      system.gramError(i, j) = (sums.powerError[high] + sums.powerError[low]) / 2;
    }
    system.rhs[static_cast<size_t>(i)] = AsQuad(sums.moments[i]);
    system.rhsError(i) = sums.momentError[i];
  }
  return system;
}

// Solves the Gram system directly, then refines; returns false when the
// matrix is not numerically positive definite.
bool SolveRefined(const GramSystem& system, float precision, Vector& b, Matrix& inverse) {
  const int n = system.size;
  Matrix gram(n, n);
  Vector rhs(n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) gram(i, j) = static_cast<long double>(system.Gram(i, j));
    rhs(i) = static_cast<long double>(system.rhs[static_cast<size_t>(i)]);
  }
  const Eigen::LDLT<Matrix> ldlt(gram);
  if (ldlt.info() != Eigen::Success || !ldlt.isPositive()) return false;
  b = ldlt.solve(rhs);
  if (!b.allFinite()) return false;
  const long double tolerance = precision;
  for (int step = 0; step < kMaxRefinements; ++step) {
    const Vector change = ldlt.solve(system.Residual(b));
    if (!change.allFinite()) break;
    b += change;
    bool settled = true;
    for (int j = 0; j < n; ++j) {
      if (!(std::fabs(change(j)) <= tolerance * std::fabs(b(j)))) settled = false;
    }
    if (settled) break;
  }
  inverse = ldlt.solve(Matrix::Identity(n, n));
  return inverse.allFinite();
}

// First-order bound on |b - exact b|: the exact system differs from the
// computed one by at most gramError and rhsError entrywise, and b leaves
// the residual it leaves.
Vector ChebyshevErrorBound(const GramSystem& system, const Vector& b, const Matrix& inverse) {
  const int n = system.size;
  const Matrix absInverse = inverse.cwiseAbs();
  const long double infinity = std::numeric_limits<long double>::infinity();
  // The bound uses the inverse of the computed matrix for that of the exact
  // one; that holds while their difference is small against the matrix.
  const long double drift = (absInverse * system.gramError).rowwise().sum().maxCoeff();
  if (!(drift < 0.25L)) return Vector::Constant(n, infinity);
  Vector perturbation = system.rhsError + system.gramError * b.cwiseAbs();
  perturbation += system.Residual(b).cwiseAbs();
  // Rounding of the residual itself in quadruple precision.
  for (int i = 0; i < n; ++i) {
    long double scale = std::fabs(static_cast<long double>(system.rhs[static_cast<size_t>(i)]));
    for (int j = 0; j < n; ++j) {
      scale += std::fabs(static_cast<long double>(system.Gram(i, j)) * b(j));
    }
    perturbation(i) += scale * 0x1p-100L;
  }
  return (absInverse * perturbation) / (1.0L - drift);
}

}  // namespace

StreamFitResult StreamFit(const float* x, const float* y, size_t count, int degree, float xMin,
                          float xMax, float precision) {
  StreamFitResult result;
  const ChebyshevSums sums = SumChebyshev(x, y, count, degree, xMin, xMax);
  const GramSystem system = BuildGram(sums, degree);
  Vector b;
  Matrix inverse;
  if (!SolveRefined(system, precision, b, inverse)) return result;
  const Vector errorB = ChebyshevErrorBound(system, b, inverse);

  // p(x) = sum_j b_j T_j(alpha x + beta), alpha = scale, beta = -centre * scale,
  // expanded exactly: first into powers of t, then by Horner in t(x).
  const int n = degree + 1;
  const auto tau = ChebyshevToPowers(degree);
  std::vector<mpq_class> inT(n);
  for (int j = 0; j < n; ++j) {
    const mpq_class bj = ExactValue(b(j));
    for (int k = 0; k <= j; ++k) {
      if (tau[j][k] != 0) inT[k] += bj * mpq_class(mpz_class(static_cast<long>(tau[j][k])));
    }
  }
  const mpq_class alpha = ExactValue(sums.scale);
  const mpq_class beta = -ExactValue(sums.centre) * alpha;
  std::vector<mpq_class> inX(n);
  inX[0] = inT[degree];
  for (int k = degree - 1; k >= 0; --k) {
    for (int l = degree - k; l >= 1; --l) inX[l] = alpha * inX[l - 1] + beta * inX[l];
    inX[0] = beta * inX[0] + inT[k];
  }

  // a = C b with C[l][j] the coefficient of x^l in T_j(alpha x + beta), so
  // |error of a_l| <= sum_j |C[l][j]| |error of b_j|.
  const Matrix weights =
      ConversionWeights(static_cast<long double>(sums.scale),
                        -static_cast<long double>(sums.centre) * sums.scale, degree);
  const Vector errorA = weights * errorB;
  // The bound ignores second-order terms and rounds in long double: margin.
  result.errorBound.assign(n, 0.0L);
  for (int l = 0; l < n; ++l) result.errorBound[l] = 2.0L * errorA(l);
  result.coefficients = std::move(inX);
  result.solved = true;
  return result;
}

}  // namespace quelmar
