// Times SortForChart and the merge sort it replaced (tests/oracles) on the
// same x values, the best of RUNS calls each, and checks that both give the
// same order.
//
//   chartorder_bench POINTS RUNS KIND      KIND: random | runs | ascending
//
// random: x uniform in [0, 100); runs: ten ascending runs, as the 10^8 file
// of bench/pairs.sh holds; ascending: one run.  Prints one line:
// points kind, then wall and CPU seconds of the radix sort and of the merge
// sort (the CPU of the run with the best wall, all threads together).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

#include "ChartOrder.h"
#include "ChartOrderReference.h"

namespace {

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Best {
  double wall = 1e300;
  double cpu = 1e300;  // of both threads together, in the run of that wall
};

template <class Sort, class Result>
Best BestOf(int runs, const Sort& sort, Result& order) {
  Best best;
  for (int r = 0; r < runs; ++r) {
    order = Result();
    const double cpu = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    order = sort();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (took.count() < best.wall) best = {took.count(), CpuSeconds() - cpu};
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: chartorder_bench POINTS RUNS random|runs|ascending\n");
    return 2;
  }
  const long points = std::atol(argv[1]);
  const int runs = std::atoi(argv[2]);
  const char* kind = argv[3];
  std::vector<float> x(static_cast<size_t>(points));
  std::mt19937_64 random(12345);
  std::uniform_real_distribution<float> spread(0.0f, 100.0f);
  for (long i = 0; i < points; ++i) {
    if (std::strcmp(kind, "random") == 0)
      x[size_t(i)] = spread(random);
    else if (std::strcmp(kind, "runs") == 0)
      x[size_t(i)] = float(i % (points / 10 + 1)) / 1e5f;
    else
      x[size_t(i)] = float(i) / 1e5f;
  }
  const int32_t n = int32_t(points);
  corvan::ChartSort radix;
  std::vector<int32_t> merge;
  const Best radixS = BestOf(
      runs, [&] { return corvan::SortForChart(x.data(), n); }, radix);
  const Best mergeS = BestOf(
      runs, [&] { return corvan::ChartOrderReference(x.data(), n); }, merge);
  if (merge.empty() ? radix.order != nullptr
                    : !radix.order || !std::equal(merge.begin(), merge.end(), radix.order.get())) {
    std::fprintf(stderr, "chartorder_bench: the two orders differ\n");
    return 1;
  }
  std::printf("%ld %s %.4f %.4f %.4f %.4f\n", points, kind, radixS.wall, radixS.cpu, mergeS.wall,
              mergeS.cpu);
  return 0;
}
