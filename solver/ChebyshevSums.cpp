#include "ChebyshevSums.h"

#include <algorithm>
#include <barrier>
#include <cstdint>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "FitPolynomial.h"
#include "VectorClones.h"

namespace quelmar {
namespace {

using Lanes = double __attribute__((vector_size(32)));
constexpr size_t kLanes = 4;
// Points per lane between two flushes into the double-double totals; the
// rounding of the sum within a lane grows with it.
constexpr size_t kPerLane = 16;
constexpr size_t kBlock = kLanes * kPerLane;
// Blocks a thread sums at a time when several share the work: big enough
// that waiting for each other is rare, small enough that the buffers stay
// in the caches.
constexpr size_t kChunkBlocks = 256;
// Below this many points one thread does it all: starting threads costs
// about as much as summing a few tens of thousands of points.
constexpr size_t kPointsPerThread = size_t{1} << 17;
// Sums per point at the highest degree: T_0..T_2m, then T_0 y..T_m y.
constexpr int kMaxTerms = 2 * kMaxDegree + 1 + kMaxDegree + 1;

struct LaneTotals {
  Lanes hi[kMaxTerms];
  Lanes lo[kMaxTerms];
};

// The helpers below take vectors by reference and are always inlined: a
// 32-byte vector passed by value travels differently with and without AVX,
// and they are called from both clones of SumBlocks.
#define QUELMAR_INLINE inline __attribute__((always_inline))

// Adds b to the double-double (hi, lo) without losing a bit of b (TwoSum).
QUELMAR_INLINE void AddExactly(Lanes& hi, Lanes& lo, const Lanes& b) {
  const Lanes sum = hi + b;
  const Lanes bVirtual = sum - hi;
  const Lanes error = (hi - (sum - bVirtual)) + (b - bVirtual);
  hi = sum;
  lo += error;
}

inline void TwoSum(double a, double b, double& sum, double& error) {
  sum = a + b;
  const double bVirtual = sum - a;
  error = (a - (sum - bVirtual)) + (b - bVirtual);
}

inline void AddExactly(DoubleDouble& total, double b) {
  double sum, error;
  TwoSum(total.hi, b, sum, error);
  TwoSum(sum, error + total.lo, total.hi, total.lo);
}

// Accumulates G groups of four points in a row (lanes whose weight is 0
// add nothing): every sum takes the groups' terms in their order, so G
// groups at once give the bits of G calls for one.  Each step of the
// recurrence waits for the one before it; the groups' recurrences run side
// by side, and each sum is read and written once for all of them.  The
// layout of the sums is [powers 0..2m | moments 0..m].
template <int G>
QUELMAR_INLINE void AddPoints(Lanes* sums, int degree, const Lanes (&t)[G], const Lanes (&y)[G],
                              const Lanes (&weight)[G], Lanes& absY) {
  const int top = 2 * degree;
  Lanes* moments = sums + top + 1;
  Lanes previous[G], current[G], twice[G];
  Lanes sum = sums[0], moment = moments[0];
  for (int g = 0; g < G; ++g) {
    previous[g] = weight[g];
    current[g] = t[g] * weight[g];
    twice[g] = t[g] + t[g];
    sum += previous[g];
    moment += previous[g] * y[g];
    absY += (y[g] < 0 ? -y[g] : y[g]) * weight[g];
  }
  sums[0] = sum;
  moments[0] = moment;
  if (top == 0) return;
  sum = sums[1];
  for (int g = 0; g < G; ++g) sum += current[g];
  sums[1] = sum;
  if (degree >= 1) {
    moment = moments[1];
    for (int g = 0; g < G; ++g) moment += current[g] * y[g];
    moments[1] = moment;
  }
  for (int k = 2; k <= top; ++k) {
    Lanes next[G];
    for (int g = 0; g < G; ++g) next[g] = twice[g] * current[g] - previous[g];
    sum = sums[k];
    for (int g = 0; g < G; ++g) sum += next[g];
    sums[k] = sum;
    if (k <= degree) {
      moment = moments[k];
      for (int g = 0; g < G; ++g) moment += next[g] * y[g];
      moments[k] = moment;
    }
    for (int g = 0; g < G; ++g) {
      previous[g] = current[g];
      current[g] = next[g];
    }
  }
}

// Groups of four points summed side by side.
constexpr int kGroups = 4;

// The sums of one block, [start, end) with end - start <= kBlock, into
// block[0 .. terms).  absY takes the block's |y| in the same order as the
// rest of the sums take their terms.
QUELMAR_INLINE void SumBlock(const float* x, const float* y, size_t start, size_t end, int degree,
                             double centre, double scale, Lanes* block, Lanes& absY) {
  const int terms = 2 * degree + 1 + degree + 1;
  const Lanes ones = {1.0, 1.0, 1.0, 1.0};
  Lanes allOnes[kGroups];
  for (Lanes& weight : allOnes) weight = ones;
  for (int k = 0; k < terms; ++k) block[k] = Lanes{};
  size_t i = start;
  for (; i + kGroups * kLanes <= end; i += kGroups * kLanes) {
    Lanes t[kGroups], vy[kGroups];
    for (int g = 0; g < kGroups; ++g) {
      const size_t at = i + g * kLanes;
      const Lanes vx = {x[at], x[at + 1], x[at + 2], x[at + 3]};
      t[g] = (vx - centre) * scale;
      vy[g] = Lanes{y[at], y[at + 1], y[at + 2], y[at + 3]};
    }
    AddPoints(block, degree, t, vy, allOnes, absY);
  }
  for (; i + kLanes <= end; i += kLanes) {
    const Lanes vx = {x[i], x[i + 1], x[i + 2], x[i + 3]};
    const Lanes t[1] = {(vx - centre) * scale};
    const Lanes vy[1] = {{y[i], y[i + 1], y[i + 2], y[i + 3]}};
    const Lanes weight[1] = {ones};
    AddPoints(block, degree, t, vy, weight, absY);
  }
  if (i < end) {
    Lanes vx = {centre, centre, centre, centre};
    Lanes vy[1] = {}, weight[1] = {};
    for (size_t l = 0; i + l < end; ++l) {
      vx[l] = x[i + l];
      vy[0][l] = y[i + l];
      weight[0][l] = 1.0;
    }
    const Lanes t[1] = {(vx - centre) * scale};
    AddPoints(block, degree, t, vy, weight, absY);
  }
}

QUELMAR_VECTOR_CLONES
void SumBlocks(const float* x, const float* y, size_t count, int degree, double centre,
               double scale, LaneTotals& totals, Lanes& absY) {
  const int terms = 2 * degree + 1 + degree + 1;
  for (size_t start = 0; start < count; start += kBlock) {
    const size_t end = start + kBlock < count ? start + kBlock : count;
    Lanes block[kMaxTerms];
    SumBlock(x, y, start, end, degree, centre, scale, block, absY);
    for (int k = 0; k < terms; ++k) AddExactly(totals.hi[k], totals.lo[k], block[k]);
  }
}

// The sums of blocks [first, last) into out, terms per block.  absY is
// not wanted here: each block's |y| is summed again in order by
// AddBlocksInOrder.
QUELMAR_VECTOR_CLONES
void SumBlocksApart(const float* x, const float* y, size_t count, size_t first, size_t last,
                    int degree, double centre, double scale, Lanes* out) {
  const int terms = 2 * degree + 1 + degree + 1;
  Lanes unused = {};
  for (size_t b = first; b < last; ++b) {
    const size_t start = b * kBlock;
    const size_t end = start + kBlock < count ? start + kBlock : count;
    SumBlock(x, y, start, end, degree, centre, scale, out + (b - first) * terms, unused);
  }
}

// What SumBlocks adds for blocks [first, last), given their sums: the
// same additions into the totals, and the same |y| in the same order.
QUELMAR_VECTOR_CLONES
void AddBlocksInOrder(const float* y, size_t count, size_t first, size_t last, int degree,
                      const Lanes* sums, LaneTotals& totals, Lanes& absY) {
  const int terms = 2 * degree + 1 + degree + 1;
  for (size_t b = first; b < last; ++b) {
    const size_t start = b * kBlock;
    const size_t end = start + kBlock < count ? start + kBlock : count;
    size_t i = start;
    for (; i + kLanes <= end; i += kLanes) {
      const Lanes vy = {y[i], y[i + 1], y[i + 2], y[i + 3]};
      absY += (vy < 0 ? -vy : vy) * Lanes{1.0, 1.0, 1.0, 1.0};
    }
    if (i < end) {
      Lanes vy = {}, weight = {};
      for (size_t l = 0; i + l < end; ++l) {
        vy[l] = y[i + l];
        weight[l] = 1.0;
      }
      absY += (vy < 0 ? -vy : vy) * weight;
    }
    const Lanes* block = sums + (b - first) * terms;
    for (int k = 0; k < terms; ++k) AddExactly(totals.hi[k], totals.lo[k], block[k]);
  }
}

// SumBlocks on several cores with the same bits: every thread sums whole
// blocks of its own into a buffer, and this thread adds them into the
// totals in their order, one window behind the others (two buffers), so
// that the additions that round happen exactly as in one pass.  Adding a
// block takes about a tenth of the operations of summing it.
void SumBlocksOnCores(const float* x, const float* y, size_t count, int degree, double centre,
                      double scale, size_t threads, LaneTotals& totals, Lanes& absY) {
  const int terms = 2 * degree + 1 + degree + 1;
  const size_t blocks = (count + kBlock - 1) / kBlock;
  const size_t windowBlocks = threads * kChunkBlocks;
  const size_t windows = (blocks + windowBlocks - 1) / windowBlocks;
  // Without AVX a Lanes is aligned to 16 bytes only, and the AVX2 clones
  // store whole vectors: the buffers are aligned for them here.
  struct alignas(32) Aligned {
    Lanes lanes;
  };
  std::vector<Aligned> buffers[2];
  for (auto& buffer : buffers) buffer.resize(windowBlocks * static_cast<size_t>(terms));
  const auto start = [&](size_t window) { return &buffers[window % 2].data()->lanes; };
  const auto chunk = [&](size_t window, size_t part) {
    const size_t first = std::min(blocks, window * windowBlocks + part * kChunkBlocks);
    const size_t last = std::min(blocks, first + kChunkBlocks);
    return std::pair{first, last};
  };
  // Round r: each thread sums its chunk of window r while this one adds
  // window r - 1.
  const auto sumRound = [&](size_t part, size_t round) {
    if (round >= windows) return;
    const auto [first, last] = chunk(round, part);
    Lanes* out = start(round) + part * kChunkBlocks * static_cast<size_t>(terms);
    SumBlocksApart(x, y, count, first, last, degree, centre, scale, out);
  };
  std::barrier sync(static_cast<std::ptrdiff_t>(threads));
  std::vector<std::thread> helpers;
  helpers.reserve(threads - 1);
  // The parts of threads that could not be started are summed here, and
  // the barrier stops waiting for them.
  std::vector<size_t> here{0};
  here.reserve(threads);
  for (size_t part = 1; part < threads; ++part) {
    try {
      helpers.emplace_back([&, part] {
        for (size_t round = 0; round <= windows; ++round) {
          sumRound(part, round);
          sync.arrive_and_wait();
        }
      });
    } catch (const std::system_error&) {
      here.push_back(part);
      (void)sync.arrive_and_drop();
    }
  }
  for (size_t round = 0; round <= windows; ++round) {
    if (round > 0) {
      const size_t window = round - 1;
      const size_t first = std::min(blocks, window * windowBlocks);
      const size_t last = std::min(blocks, first + windowBlocks);
      AddBlocksInOrder(y, count, first, last, degree, start(window), totals, absY);
    }
    for (size_t part : here) sumRound(part, round);
    sync.arrive_and_wait();
  }
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace

ChebyshevSums SumChebyshev(const float* x, const float* y, size_t count, int degree, float xMin,
                           float xMax, size_t threads) {
  ChebyshevSums sums;
  sums.centre = (static_cast<double>(xMin) + static_cast<double>(xMax)) / 2.0;
  sums.scale = 2.0 / (static_cast<double>(xMax) - static_cast<double>(xMin));
  const int top = 2 * degree;
  LaneTotals totals{};
  Lanes absY = {};
  if (threads == 0) {
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    threads = std::min({cores, size_t{8}, count / kPointsPerThread});
  }
  if (threads > 1) {
    SumBlocksOnCores(x, y, count, degree, sums.centre, sums.scale, threads, totals, absY);
  } else {
    SumBlocks(x, y, count, degree, sums.centre, sums.scale, totals, absY);
  }

  sums.powers.resize(top + 1);
  sums.moments.resize(degree + 1);
  for (int k = 0; k <= top + 1 + degree; ++k) {
    DoubleDouble total;
    for (size_t l = 0; l < kLanes; ++l) {
      AddExactly(total, totals.hi[k][l]);
      AddExactly(total, totals.lo[k][l]);
    }
    if (k <= top) {
      sums.powers[k] = total;
    } else {
      sums.moments[k - top - 1] = total;
    }
  }
  for (size_t l = 0; l < kLanes; ++l) sums.absYSum += absY[l];

  // Error bounds, with u the unit roundoff of double.  The computed t is
  // within 2.01u|t| of the exact one; |T_k'| <= k^2 on [-1, 1] turns that
  // into 2.01 k^2 u.  The recurrence adds at most 3u per step, carried
  // forward with a growth of at most (k - j + 1), 1.5 k^2 u in all.  A lane
  // adds kPerLane terms in double before the exact flush.  With a margin
  // this is (4 k^2 + kPerLane + 2) u per unit of |term|, |T_k| <= 1.
  const double u = 0x1p-53;
  const double n = static_cast<double>(count);
  sums.powerError.resize(top + 1);
  sums.momentError.resize(degree + 1);
  for (int k = 0; k <= top; ++k) {
    sums.powerError[k] = n * u * (4.0 * k * k + kPerLane + 2);
  }
  for (int k = 0; k <= degree; ++k) {
    sums.momentError[k] = sums.absYSum * (1 + 1e-6) * u * (4.0 * k * k + kPerLane + 3);
  }
  return sums;
}

}  // namespace quelmar
