// The speed side of the solver benchmark.  run.sh calls it twice per row:
//
//   bench_solver generate COUNT FILE   writes COUNT points (float x, then
//                                      float y) to FILE, the data both
//                                      sides of the comparison read
//   bench_solver fit FILE DEGREE REPEATS
//                                      loads libQuelmarDll.so from this
//                                      program's folder as the program
//                                      does, fits REPEATS times and prints
//                                      the best time of one call in seconds
//
// Only the call is timed, as only numpy.polyfit is on the other side.
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Tessiv = void (*)(float**, float*, int32_t, int32_t, float);

// Deterministic data: x spread over [0, 10), a smooth curve plus noise.
int Generate(long count, const char* path) {
  uint64_t state = 0x9E3779B97F4A7C15u;
  auto next = [&state] {  // splitmix64
    uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return static_cast<double>((z ^ (z >> 31)) >> 11) * 0x1p-53;
  };
  std::vector<float> x(static_cast<size_t>(count)), y(static_cast<size_t>(count));
  for (size_t i = 0; i < x.size(); ++i) {
    x[i] = static_cast<float>(10.0 * next());
    y[i] = static_cast<float>(std::sin(x[i]) + 0.05 * x[i] * x[i] + 0.1 * (next() - 0.5));
  }
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(x.data()), static_cast<std::streamsize>(x.size() * 4));
  out.write(reinterpret_cast<const char*>(y.data()), static_cast<std::streamsize>(y.size() * 4));
  return out ? 0 : 1;
}

int Fit(const char* path, int degree, int repeats) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const auto count = static_cast<size_t>(in.tellg()) / 8;
  in.seekg(0);
  std::vector<float> x(count), y(count);
  in.read(reinterpret_cast<char*>(x.data()), static_cast<std::streamsize>(count * 4));
  in.read(reinterpret_cast<char*>(y.data()), static_cast<std::streamsize>(count * 4));

  const auto folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  void* library = dlopen((folder / "libQuelmarDll.so").c_str(), RTLD_NOW);
  if (library == nullptr) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 1;
  }
  auto tessiv = reinterpret_cast<Tessiv>(dlsym(library, "_Tessiv"));
  if (tessiv == nullptr) return 1;
  std::vector<float> coef(static_cast<size_t>(degree) + 1);
  float* columns[2] = {x.data(), y.data()};
  double best = 1e30;
  for (int r = 0; r < repeats; ++r) {
    const auto start = std::chrono::steady_clock::now();
    tessiv(columns, coef.data(), static_cast<int32_t>(count), degree, 1e-6f);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  std::printf("%.6f", best);
  for (float c : coef) std::printf(" %.9g", c);
  std::printf("\n");
  dlclose(library);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "generate" && argc == 4) return Generate(std::atol(argv[2]), argv[3]);
  if (mode == "fit" && argc == 5) return Fit(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  std::fprintf(stderr, "usage: bench_solver generate COUNT FILE | fit FILE DEGREE REPEATS\n");
  return 2;
}
