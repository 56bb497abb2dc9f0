#include "Assessment.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <thread>

#include "ChartOrder.h"
#include "InParts.h"
#include "LargePages.h"
#include "NumberFormat.h"
#include "SumOfSquares.h"
#include "Texts.h"

namespace corvan {

namespace {

// The smallest and the largest residual of the points begin .. end - 1
// (end > begin), as a scan from the first of them meets them, and the first
// point in chart order that has each.  Their span decides the worst point;
// two spans of adjacent parts join, in their order, as one scan over both
// would.
struct ResidualSpan {
  double rmin;
  double rmax;
  size_t minAt;
  size_t maxAt;

  void Join(const float* x, const ResidualSpan& next) {
    if (next.rmax > rmax) {
      rmax = next.rmax;
      maxAt = next.maxAt;
    } else if (next.rmax == rmax && ChartBefore(x, next.maxAt, maxAt)) {
      maxAt = next.maxAt;
    }
    if (next.rmin < rmin) {
      rmin = next.rmin;
      minAt = next.minAt;
    } else if (next.rmin == rmin && ChartBefore(x, next.minAt, minAt)) {
      minAt = next.minAt;
    }
  }
};

// In two passes: the extremes first, in lanes without branches that the
// compiler can run several points at a time, then the points that have
// them, which are few.  Every lane starts from r(begin) and takes only a
// value beyond its own, as the one scan does, so a NaN counts only when it
// is the first residual, and then in every lane.  Each extreme is the
// value the one scan keeps, the first of its equals (0 before -0), and its
// point the first of them in chart order.
template <class Residual>
ResidualSpan SpanOf(const float* x, const Residual& r, size_t begin, size_t end) {
  constexpr size_t kLanes = 4;
  const double first = r(begin);
  double low[kLanes], high[kLanes];
  for (size_t l = 0; l < kLanes; ++l) low[l] = high[l] = first;
  size_t i = begin + 1;
  for (; i + kLanes <= end; i += kLanes) {
    for (size_t l = 0; l < kLanes; ++l) {
      const double v = r(i + l);
      low[l] = v < low[l] ? v : low[l];
      high[l] = v > high[l] ? v : high[l];
    }
  }
  for (; i < end; ++i) {
    const double v = r(i);
    low[0] = v < low[0] ? v : low[0];
    high[0] = v > high[0] ? v : high[0];
  }
  double rmin = low[0], rmax = high[0];
  for (size_t l = 1; l < kLanes; ++l) {
    rmin = low[l] < rmin ? low[l] : rmin;
    rmax = high[l] > rmax ? high[l] : rmax;
  }
  ResidualSpan span{first, first, begin, begin};
  bool minSeen = false, maxSeen = false;
  for (size_t j = begin; j < end; ++j) {
    const double v = r(j);
    if (v == rmin && (!minSeen || ChartBefore(x, j, span.minAt))) {
      if (!minSeen) span.rmin = v;
      span.minAt = j;
      minSeen = true;
    }
    if (v == rmax && (!maxSeen || ChartBefore(x, j, span.maxAt))) {
      if (!maxSeen) span.rmax = v;
      span.maxAt = j;
      maxSeen = true;
    }
  }
  return span;
}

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
// A polynomial judged alone keeps its fitted values only until their chunk
// is added up: they go round a ring of this many chunks (a power of two),
// and no thread fits a chunk a whole ring ahead of the sum.  Fresh memory
// costs more than fitting into it, on a virtual machine several times more.
constexpr size_t kRingChunks = 16;

// The data-set index of the point advised for deletion: the first point,
// in chart order, whose residual is the one of largest magnitude (the
// negative one when a positive and a negative residual tie).  Needs finite
// residuals, at least one of them; span is SpanOf all of them, so it names
// that point already.
size_t WorstIndex(const ResidualSpan& span) {
  return std::fabs(span.rmin) >= std::fabs(span.rmax) ? span.minAt : span.maxAt;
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
  // as doubles.  A polynomial judged alone forms its residuals from y
  // itself, to the same bits.
  const bool polynomial = kind == FitKind::Polynomial;
  const bool copyMeasured = polynomial && columns == AssessedColumns::Keep;
  const size_t chunks = (n + kChunk - 1) / kChunk;
  const bool ring = polynomial && !copyMeasured && chunks > kRingChunks;
  std::shared_ptr<SingleColumn> fittedSingles, measured;
  std::shared_ptr<DoubleColumn> fittedDoubles, residualDoubles;
  if (polynomial) {
    fittedSingles = std::make_shared<SingleColumn>();
    MakeRoom(*fittedSingles, ring ? kRingChunks * kChunk : n);
    if (copyMeasured) {
      measured = std::make_shared<SingleColumn>();
      MakeRoom(*measured, n);
      a.Fitted = ValueColumn(ValueColumn::Singles(fittedSingles));
      a.Residuals = ValueColumn(measured, fittedSingles);
    }
  } else {
    fittedDoubles = std::make_shared<DoubleColumn>();
    residualDoubles = std::make_shared<DoubleColumn>();
    MakeRoom(*fittedDoubles, n);
    MakeRoom(*residualDoubles, n);
    a.Fitted = ValueColumn(ValueColumn::Doubles(fittedDoubles));
    a.Residuals = ValueColumn(ValueColumn::Doubles(residualDoubles));
  }

  // The points are fitted chunk by chunk on every core.  The running sum of
  // squares is narrowed after every point, so it must take the chunks one
  // after another: the calling thread adds up each chunk as soon as it is
  // fitted, and fits chunks itself while the next one to add is not ready.
  std::vector<ResidualSpan> spans(chunks);
  std::unique_ptr<std::atomic<bool>[]> fitted(new std::atomic<bool>[chunks]);
  for (size_t c = 0; c < chunks; ++c) fitted[c].store(false, std::memory_order_relaxed);
  std::atomic<size_t> nextChunk{0};
  std::atomic<size_t> summedChunks{0};
  const size_t ahead = ring ? kRingChunks : chunks;
  // Point i's fitted value: in the ring, at i's place in its chunk's turn.
  const size_t fittedMask = ring ? kRingChunks * kChunk - 1 : ~size_t{0};
  const double amplitude =
      kind == FitKind::PowerLaw && n > 0
          ? static_cast<double>(std::exp(static_cast<long double>(static_cast<double>(coef[0]))))
          : 0.0;
  const long double exponent =
      kind == FitKind::PowerLaw && n > 0 ? static_cast<double>(coef[1]) : 0.0;
  // Fits the next chunk not yet taken, unless it would overwrite values
  // not yet added up; false when it fits none.
  const auto fitNextChunk = [&](const auto& residual) {
    size_t c = nextChunk.load(std::memory_order_relaxed);
    do {
      if (c >= chunks || c >= summedChunks.load(std::memory_order_acquire) + ahead) return false;
    } while (!nextChunk.compare_exchange_weak(c, c + 1, std::memory_order_relaxed));
    const size_t begin = c * kChunk;
    const size_t end = std::min(n, begin + kChunk);
    if (polynomial) {
      FitPolynomial(x + begin, coef, mmax, 0, end - begin,
                    fittedSingles->data() + (begin & fittedMask));
      if (copyMeasured) std::copy(y + begin, y + end, measured->data() + begin);
    } else {
      FitPowerLaw(x, y, amplitude, exponent, begin, end, fittedDoubles->data(),
                  residualDoubles->data());
    }
    spans[c] = SpanOf(x, residual, begin, end);
    fitted[c].store(true, std::memory_order_release);
    return true;
  };
  float sumSquares = 0.0f;
  const auto judge = [&](const auto& residual) {
    InParts(threads, threads, [&](size_t part, size_t, size_t) {
      if (part > 0) {
        while (nextChunk.load(std::memory_order_relaxed) < chunks) {
          if (!fitNextChunk(residual)) std::this_thread::yield();  // the ring is full
        }
        return;
      }
      for (size_t c = 0; c < chunks;) {
        if (fitted[c].load(std::memory_order_acquire)) {
          const size_t end = std::min(n, (c + 1) * kChunk);
          sumSquares = AddSquares(sumSquares, residual, c * kChunk, end);
          ++c;
          summedChunks.store(c, std::memory_order_release);
        } else if (!fitNextChunk(residual)) {
          std::this_thread::yield();  // another thread is finishing chunk c
        }
      }
    });
  };
  if (polynomial && !copyMeasured) {
    const float* const fittedValues = fittedSingles->data();
    judge([y, fittedValues, fittedMask](size_t i) {
      return ValueColumn::Difference(y[i], fittedValues[i & fittedMask]);
    });
  } else {
    a.Residuals.Visit(judge);
  }
  a.SumSquares = sumSquares;

  float s = std::numeric_limits<float>::quiet_NaN();
  if (n >= 3) {
    const double q =
        static_cast<double>(static_cast<long double>(sumSquares) / static_cast<long double>(n - 2));
    s = static_cast<float>(std::sqrt(static_cast<long double>(q)));
  }
  a.StdDev = s;
  a.Poor = std::isnan(s) || s > 0.5f;
  if (a.Poor && std::isfinite(s)) {
    ResidualSpan span = spans[0];
    for (size_t c = 1; c < chunks; ++c) span.Join(x, spans[c]);
    const size_t worst = WorstIndex(span);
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
