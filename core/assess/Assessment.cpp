#include "Assessment.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "ChartOrder.h"
#include "InParts.h"
#include "LargePages.h"
#include "NumberFormat.h"
#include "ResidualValues.h"
#include "SumOfSquares.h"
#include "Texts.h"

namespace corvan {

namespace {

// How many of x[begin .. end - 1] pred takes, counted in 32 bits a block at
// a time so that the compiler runs many points at once.
template <class Pred>
size_t CountWhere(const float* x, size_t begin, size_t end, const Pred& pred) {
  constexpr size_t kBlock = size_t{1} << 20;
  size_t count = 0;
  while (begin < end) {
    const size_t stop = std::min(end, begin + kBlock);
    uint32_t block = 0;
    for (size_t j = begin; j < stop; ++j) block += pred(x[j]) ? 1 : 0;
    count += block;
    begin = stop;
  }
  return count;
}

// How many of the points begin .. end - 1 come before point i in chart
// order (ChartBefore).  A point before i comes first when its x is no
// greater, one after i only when its x is less; a NaN x goes after every
// number, and after the NaN before it.
size_t CountBefore(const float* x, size_t begin, size_t end, size_t i) {
  const float xi = x[i];
  const size_t split = std::clamp(i, begin, end);
  if (std::isnan(xi)) {
    return CountWhere(x, begin, end, [](float v) { return v == v; }) +
           CountWhere(x, begin, split, [](float v) { return v != v; });
  }
  return CountWhere(x, begin, split, [xi](float v) { return v <= xi; }) +
         CountWhere(x, split, end, [xi](float v) { return v < xi; });
}

// Points below this many per thread are not worth a thread's start.
constexpr size_t kPointsPerThread = 1 << 15;
// Points fitted as one piece of work: small enough that the threads end
// together and that the running sum follows the fit closely, large enough
// that taking a chunk costs nothing next to fitting it.
constexpr size_t kChunk = 1 << 13;
// A polynomial's residuals are formed by the threads that fit, as doubles,
// and kept only until their chunk is added up: they go round a ring of this
// many chunks (a power of two), and no thread fits a chunk a whole ring
// ahead of the sum.  Fresh memory costs more than fitting into it, on a
// virtual machine several times more.
constexpr size_t kRingChunks = 16;

// The data-set index of the point advised for deletion: the first point,
// in chart order, whose residual is the one of largest magnitude (the
// negative one when a positive and a negative residual tie).  Needs finite
// residuals, at least one of them; ranges[c] is the range of chunk c's.
// Only the chunks that hold the extreme are read again, through
// residualOfChunk(c), which returns chunk c's residual accessor.
template <class ResidualOfChunk>
size_t WorstIndex(const float* x, size_t n, const std::vector<ResidualRange>& ranges,
                  const ResidualOfChunk& residualOfChunk) {
  ResidualRange all;
  for (const ResidualRange& range : ranges) all.Join(range);
  const bool lowest = std::fabs(all.low) >= std::fabs(all.high);
  const double extreme = lowest ? all.low : all.high;
  size_t worst = n;
  for (size_t c = 0; c < ranges.size(); ++c) {
    if ((lowest ? ranges[c].low : ranges[c].high) != extreme) continue;
    const auto residual = residualOfChunk(c);
    const size_t end = std::min(n, (c + 1) * kChunk);
    for (size_t j = c * kChunk; j < end; ++j) {
      if (residual(j) == extreme && (worst == n || ChartBefore(x, j, worst))) worst = j;
    }
  }
  return worst;
}

// The point at data-set index chosen, counted from 1 in chart order.
int32_t FindWorstPoint(const float* x, size_t n, size_t chosen) {
  const size_t parts = ThreadsFor(n, kPointsPerThread);
  std::vector<size_t> before(parts);
  InParts(n, parts, [&](size_t part, size_t begin, size_t end) {
    before[part] = CountBefore(x, begin, end, chosen);
  });
  size_t total = 0;
  for (size_t count : before) total += count;
  return static_cast<int32_t>(total) + 1;
}

// values.resize(n) on an empty column, its values left unwritten: the
// fitting threads write each one, and so first touch its page, sharing the
// page faults, which for millions of points take longer than fitting them.
// Large arrays ask for the system's large pages, where it gives them on
// request, so that there are fewer faults to take.
template <class Column>
void MakeRoom(Column& values, size_t n) {
  values.reserve(n);
  AdviseLargePages(values.data(), n * sizeof(typename Column::value_type));
  values.resize(n);
}

void FitPowerLaw(const float* x, const float* y, double amplitude, long double exponent,
                 size_t begin, size_t end, double* fitted, double* residuals) {
  for (size_t i = begin; i < end; ++i) {
    const long double f = std::pow(static_cast<long double>(x[i]), exponent) * amplitude;
    fitted[i] = static_cast<double>(f);
    residuals[i] = static_cast<double>(y[i] - f);
  }
}

}  // namespace

FitAssessment AssessFit(const float* x, const float* y, int32_t numPoints, FitKind kind,
                        const float* coef, int32_t mmax, AssessedColumns columns) {
  FitAssessment a;
  const size_t n = numPoints > 0 ? static_cast<size_t>(numPoints) : 0;
  const size_t threads = ThreadsFor(n, kPointsPerThread);
  // A polynomial keeps its fitted singles and a copy of the measured y, and
  // forms each residual from them when it is read; a power law keeps both
  // as doubles.  A polynomial judged alone keeps neither.
  const bool polynomial = kind == FitKind::Polynomial;
  const bool keep = columns == AssessedColumns::Keep;
  const size_t chunks = (n + kChunk - 1) / kChunk;
  std::shared_ptr<SingleColumn> fittedSingles, measured;
  std::shared_ptr<DoubleColumn> fittedDoubles, residualDoubles;
  if (polynomial && keep) {
    fittedSingles = std::make_shared<SingleColumn>();
    measured = std::make_shared<SingleColumn>();
    MakeRoom(*fittedSingles, n);
    MakeRoom(*measured, n);
    a.Fitted = ValueColumn(ValueColumn::Singles(fittedSingles));
    a.Residuals = ValueColumn(measured, fittedSingles);
  } else if (!polynomial) {
    fittedDoubles = std::make_shared<DoubleColumn>();
    residualDoubles = std::make_shared<DoubleColumn>();
    MakeRoom(*fittedDoubles, n);
    MakeRoom(*residualDoubles, n);
    a.Fitted = ValueColumn(ValueColumn::Doubles(fittedDoubles));
    a.Residuals = ValueColumn(ValueColumn::Doubles(residualDoubles));
  }
  // The residuals the sum reads: a polynomial's in the ring, a power law's
  // in their column.
  const bool ring = polynomial && chunks > kRingChunks;
  const size_t ringMask = ring ? kRingChunks * kChunk - 1 : ~size_t{0};
  std::vector<double> ringResiduals(!polynomial ? 0 : ring ? kRingChunks * kChunk : n);
  const double* const residuals = polynomial ? ringResiduals.data() : residualDoubles->data();

  // The points are fitted chunk by chunk on every core.  The running sum of
  // squares is narrowed after every point, so it must take the chunks one
  // after another: the calling thread adds up each chunk as soon as it is
  // fitted, and fits chunks itself while the next one to add is not ready.
  // The sum notes each chunk's range of residuals on the way; the chunks
  // that hold the worst one are formed again only when the fit is poor.
  std::vector<ResidualRange> ranges(chunks);
  std::unique_ptr<std::atomic<bool>[]> fitted(new std::atomic<bool>[chunks]);
  for (size_t c = 0; c < chunks; ++c) fitted[c].store(false, std::memory_order_relaxed);
  std::atomic<size_t> nextChunk{0};
  std::atomic<size_t> summedChunks{0};
  const size_t ahead = ring ? kRingChunks : chunks;
  const double amplitude =
      kind == FitKind::PowerLaw && n > 0
          ? static_cast<double>(std::exp(static_cast<long double>(static_cast<double>(coef[0]))))
          : 0.0;
  const long double exponent =
      kind == FitKind::PowerLaw && n > 0 ? static_cast<double>(coef[1]) : 0.0;
  // Chunk c's residuals, where the sum reads them; a polynomial judged
  // alone fits into scratch, room for a chunk.
  const auto fitChunk = [&](size_t c, float* scratch) {
    const size_t begin = c * kChunk;
    const size_t end = std::min(n, begin + kChunk);
    if (polynomial) {
      float* const values = keep ? fittedSingles->data() + begin : scratch;
      FitPolynomial(x + begin, coef, mmax, 0, end - begin, values);
      if (keep) std::copy(y + begin, y + end, measured->data() + begin);
      FormResiduals(y + begin, values, end - begin, ringResiduals.data() + (begin & ringMask));
    } else {
      FitPowerLaw(x, y, amplitude, exponent, begin, end, fittedDoubles->data(),
                  residualDoubles->data());
    }
  };
  // Fits the next chunk not yet taken, unless it would overwrite residuals
  // not yet added up; false when it fits none.
  const auto fitNextChunk = [&](float* scratch) {
    size_t c = nextChunk.load(std::memory_order_relaxed);
    do {
      if (c >= chunks || c >= summedChunks.load(std::memory_order_acquire) + ahead) return false;
    } while (!nextChunk.compare_exchange_weak(c, c + 1, std::memory_order_relaxed));
    fitChunk(c, scratch);
    fitted[c].store(true, std::memory_order_release);
    return true;
  };
  const auto residual = [residuals, ringMask](size_t i) { return residuals[i & ringMask]; };
  float sumSquares = 0.0f;
  InParts(threads, threads, [&](size_t part, size_t, size_t) {
    std::unique_ptr<float[]> scratch(polynomial && !keep ? new float[kChunk] : nullptr);
    if (part > 0) {
      while (nextChunk.load(std::memory_order_relaxed) < chunks) {
        if (!fitNextChunk(scratch.get())) std::this_thread::yield();  // the ring is full
      }
      return;
    }
    for (size_t c = 0; c < chunks;) {
      if (fitted[c].load(std::memory_order_acquire)) {
        const size_t end = std::min(n, (c + 1) * kChunk);
        sumSquares = AddSquares(sumSquares, residual, c * kChunk, end, ranges[c]);
        ++c;
        summedChunks.store(c, std::memory_order_release);
      } else if (!fitNextChunk(scratch.get())) {
        std::this_thread::yield();  // another thread is finishing chunk c
      }
    }
  });
  a.SumSquares = sumSquares;

  float s = std::numeric_limits<float>::quiet_NaN();
  if (n >= 3) {
    const double q =
        static_cast<double>(static_cast<long double>(sumSquares) / static_cast<long double>(n - 2));
    s = static_cast<float>(std::sqrt(static_cast<long double>(q)));
  }
  a.StdDev = s;
  a.Poor = std::isnan(s) || s > 0.5f;
  // A poor fit with a finite deviation has finite residuals only.
  if (a.Poor && std::isfinite(s)) {
    std::vector<float> scratch(polynomial && !keep ? kChunk : 0);
    const size_t worst = WorstIndex(x, n, ranges, [&](size_t c) {
      if (ring) fitChunk(c, scratch.data());  // its residuals have gone round the ring
      return residual;
    });
    a.WorstPoint = FindWorstPoint(x, n, worst);
    a.WorstIndex = static_cast<int32_t>(worst);
  }
  a.FooterText = FooterLine(s, a.Poor, a.WorstPoint);
  return a;
}

std::string FooterLine(float stdDev, bool poor, int32_t worstPoint) {
  std::string line = texts::kFooterStart;
  line += FormatFloat("#0.000000", stdDev);
  line += poor ? texts::kVerdictPoor : texts::kVerdictGood;
  if (worstPoint > 0) {
    line += texts::kDeleteHead;
    line += std::to_string(worstPoint);
    line += texts::kDeleteTail;
  }
  return line;
}

}  // namespace corvan
