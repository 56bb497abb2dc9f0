/*
 * Sums the Chebyshev polynomials T_k(t) for k up to twice the degree, and y * T_k(t) for k up to
 * the degree, with t being x mapped from [xMin, xMax] to [-1, 1]. Points go four to a vector into
 * plain sums over blocks of at most 64 points. Each block is then added to running totals that
 * carry their rounding errors, and the four lanes are folded together at the end. The order of
 * these additions decides the last bits of the result.
 */
#include "ChebyshevSumsReference.h"

namespace quelmar {
namespace {

using Lanes = double __attribute__((vector_size(32)));
constexpr size_t kLanes = 4;
constexpr size_t kBlock = kLanes * 16;
// Room for the 3 * degree + 2 sums of a degree up to 20, which callers must not exceed.
constexpr int kMaxTerms = 3 * 20 + 2;

// Recovers the rounding error of hi + b whichever of the two is larger, which holds only while the
// compiler does not reassociate the arithmetic.
void AddExactly(Lanes& hi, Lanes& lo, const Lanes& b) {
  const Lanes sum = hi + b;
  const Lanes bVirtual = sum - hi;
  const Lanes error = (hi - (sum - bVirtual)) + (b - bVirtual);
  hi = sum;
  lo += error;
}

void TwoSum(double a, double b, double& sum, double& error) {
  sum = a + b;
  const double bVirtual = sum - a;
  error = (a - (sum - bVirtual)) + (b - bVirtual);
}

void AddExactly(DoubleDouble& total, double b) {
  double sum, error;
  TwoSum(total.hi, b, sum, error);
  // Renormalises the pair, so that hi is again the rounded total and lo what it leaves over.
  TwoSum(sum, error + total.lo, total.hi, total.lo);
}

void AddPoints(Lanes* sums, int degree, const Lanes& t, const Lanes& y, const Lanes& weight,
               Lanes& absY) {
  const int top = 2 * degree;
  // The moments follow the powers in one array: for degree 2, powers take slots 0 to 4 and moments
  // 5 to 7.
  Lanes* moments = sums + top + 1;
  // Starting the recurrence from weight instead of 1 scales every term by it, so a lane of weight
  // 0 adds nothing.
  Lanes previous = weight;
  Lanes current = t * weight;
  const Lanes twice = t + t;
  sums[0] += previous;
  moments[0] += previous * y;
  absY += (y < 0 ? -y : y) * weight;
  // At degree 0 slot 1 is already moments[0], so the write to sums[1] below must not happen.
  if (top == 0) return;
  sums[1] += current;
  if (degree >= 1) moments[1] += current * y;
  for (int k = 2; k <= top; ++k) {
    const Lanes next = twice * current - previous;
    sums[k] += next;
    if (k <= degree) moments[k] += next * y;
    previous = current;
    current = next;
  }
}

}  // namespace

ChebyshevSums SumChebyshevReference(const float* x, const float* y, size_t count, int degree,
                                    float xMin, float xMax) {
  ChebyshevSums sums;
  sums.centre = (static_cast<double>(xMin) + static_cast<double>(xMax)) / 2.0;
  // Needs xMax to differ from xMin, or the scale is not finite.
  sums.scale = 2.0 / (static_cast<double>(xMax) - static_cast<double>(xMin));
  const double centre = sums.centre, scale = sums.scale;
  const int terms = 3 * degree + 2;
  Lanes hi[kMaxTerms] = {}, lo[kMaxTerms] = {};
  Lanes absY = {};
  const Lanes ones = {1.0, 1.0, 1.0, 1.0};
  for (size_t start = 0; start < count; start += kBlock) {
    const size_t end = start + kBlock < count ? start + kBlock : count;
    Lanes block[kMaxTerms] = {};
    size_t i = start;
    for (; i + kLanes <= end; i += kLanes) {
      const Lanes vx = {x[i], x[i + 1], x[i + 2], x[i + 3]};
      const Lanes vy = {y[i], y[i + 1], y[i + 2], y[i + 3]};
      AddPoints(block, degree, (vx - centre) * scale, vy, ones, absY);
    }
    if (i < end) {
      // Unused lanes sit at the centre, where t is 0, and keep weight 0.
      Lanes vx = {centre, centre, centre, centre};
      Lanes vy = {}, weight = {};
      for (size_t l = 0; i + l < end; ++l) {
        vx[l] = x[i + l];
        vy[l] = y[i + l];
        weight[l] = 1.0;
      }
      AddPoints(block, degree, (vx - centre) * scale, vy, weight, absY);
    }
    for (int k = 0; k < terms; ++k) AddExactly(hi[k], lo[k], block[k]);
  }
  const int top = 2 * degree;
  sums.powers.resize(top + 1);
  sums.moments.resize(degree + 1);
  for (int k = 0; k < terms; ++k) {
    DoubleDouble total;
    for (size_t l = 0; l < kLanes; ++l) {
      AddExactly(total, hi[k][l]);
      AddExactly(total, lo[k][l]);
    }
    if (k <= top) {
      sums.powers[k] = total;
    } else {
      sums.moments[k - top - 1] = total;
    }
  }
  for (size_t l = 0; l < kLanes; ++l) sums.absYSum += absY[l];
  return sums;
}

}  // namespace quelmar
