// Loads a text data file with the reader the open command uses ("load"),
// the same with the SSE2 build of its walk that every x86-64 processor runs
// ("load-sse2"), or with the reference reader it is tested against
// ("load-reference"), or a CSV or TSV file with the delimited reader
// ("load-delimited", or "load-delimited-sse2" with its walk's SSE2 build),
// and prints one line: "seconds cpu_seconds peak_rss_kb baseline_rss_kb
// points".
// With "generate" it writes a file of pairs for run.sh instead, and with
// "generate-shuffled" the same pairs in an order of their own.
//
//   textload_bench generate PAIRS PATH
//   textload_bench generate-shuffled PAIRS PATH
//   textload_bench load PATH
//   textload_bench load-sse2 PATH
//   textload_bench load-reference PATH
//   textload_bench load-delimited PATH
//   textload_bench load-delimited-sse2 PATH
#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "DelimitedReader.h"
#include "ReferenceTextReader.h"
#include "TextReader.h"
#include "WindowState.h"

namespace {

// A bench has nobody to show a box to: every outcome but a load is a fault.
class FailingHost : public corvan::UiHost {
 public:
  void ShowNotice(const std::string& text) override { throw std::runtime_error(text); }
  void ShowErrorBox(const std::string& text) override { throw std::runtime_error(text); }
  [[noreturn]] void EndProcess(int code) override {
    throw std::runtime_error("process ended with " + std::to_string(code));
  }
};

rusage Usage() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage;
}

double CpuSeconds(const rusage& usage) {
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Measured-looking pairs, one a line, both printed with "%.6f": x climbing
// from 0 to 100, y near x with noise, about 20 bytes a line.
int Generate(long pairs, const char* path) {
  FILE* out = std::fopen(path, "wb");
  if (!out) {
    std::perror(path);
    return 1;
  }
  std::mt19937_64 random(12345);
  std::uniform_real_distribution<double> spread(-1.0, 1.0);
  for (long i = 0; i < pairs; ++i) {
    const double x = static_cast<double>(i % 10000000) / 100000.0;
    const double y = x + spread(random);
    std::fprintf(out, "%.6f %.6f\n", x, y);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}

// The lines Generate writes, shuffled: the points of a measurement taken
// in no order of x, which the chart has to sort.
int GenerateShuffled(long pairs, const char* path) {
  std::vector<std::pair<double, double>> points(static_cast<size_t>(pairs));
  std::mt19937_64 random(12345);
  std::uniform_real_distribution<double> spread(-1.0, 1.0);
  for (long i = 0; i < pairs; ++i) {
    const double x = static_cast<double>(i % 10000000) / 100000.0;
    points[static_cast<size_t>(i)] = {x, x + spread(random)};
  }
  std::shuffle(points.begin(), points.end(), random);
  FILE* out = std::fopen(path, "wb");
  if (!out) {
    std::perror(path);
    return 1;
  }
  for (const auto& [x, y] : points) std::fprintf(out, "%.6f %.6f\n", x, y);
  return std::fclose(out) == 0 ? 0 : 1;
}

using Reader = bool (*)(corvan::WindowState&, corvan::UiHost&, const std::string&);

bool ReadTextDataSse2(corvan::WindowState& state, corvan::UiHost& host, const std::string& path) {
  corvan::TextReadLayout layout;
  layout.route = corvan::WalkRoute::kBaseline;
  return corvan::ReadTextData(state, host, path, layout);
}

bool ReadDelimitedDataSse2(corvan::WindowState& state, corvan::UiHost& host,
                           const std::string& path) {
  corvan::DelimitedReadLayout layout;
  layout.route = corvan::WalkRoute::kBaseline;
  return corvan::ReadDelimitedData(state, host, path, layout);
}

int Load(Reader read, const char* path) {
  corvan::WindowState state;
  FailingHost host;
  const rusage before = Usage();
  const auto start = std::chrono::steady_clock::now();
  read(state, host, path);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  const rusage after = Usage();
  std::printf("%.3f %.3f %ld %ld %d\n", elapsed.count(), CpuSeconds(after) - CpuSeconds(before),
              after.ru_maxrss, before.ru_maxrss, state.NumPoints);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 4 && std::strcmp(argv[1], "generate") == 0) {
      return Generate(std::atol(argv[2]), argv[3]);
    }
    if (argc == 4 && std::strcmp(argv[1], "generate-shuffled") == 0) {
      return GenerateShuffled(std::atol(argv[2]), argv[3]);
    }
    if (argc == 3 && std::strcmp(argv[1], "load") == 0) {
      return Load(static_cast<Reader>(corvan::ReadTextData), argv[2]);
    }
    if (argc == 3 && std::strcmp(argv[1], "load-sse2") == 0) {
      return Load(ReadTextDataSse2, argv[2]);
    }
    if (argc == 3 && std::strcmp(argv[1], "load-reference") == 0) {
      return Load(corvan::ReferenceReadTextData, argv[2]);
    }
    if (argc == 3 && std::strcmp(argv[1], "load-delimited") == 0) {
      return Load(static_cast<Reader>(corvan::ReadDelimitedData), argv[2]);
    }
    if (argc == 3 && std::strcmp(argv[1], "load-delimited-sse2") == 0) {
      return Load(ReadDelimitedDataSse2, argv[2]);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "textload_bench: %s\n", e.what());
    return 1;
  }
  std::fprintf(stderr,
               "usage: textload_bench generate|generate-shuffled PAIRS PATH | load PATH | "
               "load-sse2 PATH | load-reference PATH | load-delimited PATH | "
               "load-delimited-sse2 PATH\n");
  return 2;
}
