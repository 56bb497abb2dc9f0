// Times AssessFit, the draw command's judgement of a fit: fitted values,
// residuals, standard deviation, verdict and the point to delete, for a
// polynomial of degree 9 over the points bench_solver wrote (float x, then
// float y).  Prints "SECONDS STDDEV": the best of REPEATS calls, and the
// deviation, which the peer must match.
//
//   bench_assess FILE REPEATS
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "Assessment.h"

namespace {

// sin x + x^2/20 to degree 9, the curve bench_solver's points follow.
// numpy_assess.py evaluates the same numbers.
const float kCoef[] = {0.0f,       1.0f, 0.05f,        -1.0f / 6, 0.0f,
                       1.0f / 120, 0.0f, -1.0f / 5040, 0.0f,      1.0f / 362880};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s FILE REPEATS\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary | std::ios::ate);
  const auto count = static_cast<size_t>(in.tellg()) / 8;
  in.seekg(0);
  std::vector<float> x(count), y(count);
  in.read(reinterpret_cast<char*>(x.data()), static_cast<std::streamsize>(count * 4));
  in.read(reinterpret_cast<char*>(y.data()), static_cast<std::streamsize>(count * 4));
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }

  const int repeats = std::atoi(argv[2]);
  double best = 1e30;
  float deviation = 0.0f;
  for (int i = 0; i < repeats; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const corvan::FitAssessment fit = corvan::AssessFit(
        x.data(), y.data(), static_cast<int32_t>(count), corvan::FitKind::Polynomial, kCoef, 9);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (took.count() < best) best = took.count();
    deviation = fit.StdDev;
  }
  std::printf("%.6f %.6g\n", best, deviation);
  return 0;
}
