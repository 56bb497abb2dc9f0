// Reads "x y" pairs on stdin and prints the solver's coefficients, one per
// line with nine significant digits (enough to pin down a float exactly),
// in the form the accuracy scorer reads.
//
//   lsq_cli --degree M [--method auto|exact|floating] [--precision P]
//   lsq_cli --power [--power-output lnA|A] [--method ...]
//
// Power mode fits the line ln y = c0 + c1 ln x as the program does (each
// logarithm taken in double, stored as float) and prints c0 (or A = e^c0)
// and B = c1.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "FitPolynomial.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: lsq_cli (--degree M | --power [--power-output lnA|A])"
               " [--method auto|exact|floating] [--precision P]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int degree = -1;
  bool power = false;
  bool printLnA = false;
  float precision = 1e-6f;
  quelmar::Method method = quelmar::Method::kAutomatic;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--degree" && hasValue) {
      degree = std::atoi(argv[++i]);
    } else if (arg == "--power") {
      power = true;
      degree = 1;
    } else if (arg == "--power-output" && hasValue) {
      printLnA = std::strcmp(argv[++i], "lnA") == 0;
    } else if (arg == "--precision" && hasValue) {
      precision = std::strtof(argv[++i], nullptr);
    } else if (arg == "--method" && hasValue) {
      const std::string name = argv[++i];
      if (name == "exact") {
        method = quelmar::Method::kExactOnly;
      } else if (name == "floating") {
        method = quelmar::Method::kFloatingOnly;
      } else if (name != "auto") {
        return Usage();
      }
    } else {
      return Usage();
    }
  }
  if (degree < 0) return Usage();

  // strtof rounds the decimal text directly to float, as the data reader must.
  std::vector<float> x, y;
  std::string first, second;
  while (std::cin >> first >> second) {
    x.push_back(std::strtof(first.c_str(), nullptr));
    y.push_back(std::strtof(second.c_str(), nullptr));
  }
  if (power) {
    for (size_t i = 0; i < x.size(); ++i) {
      x[i] = static_cast<float>(std::log(static_cast<double>(x[i])));
      y[i] = static_cast<float>(std::log(static_cast<double>(y[i])));
    }
  }
  std::vector<float> coef(static_cast<size_t>(degree) + 1, 0.0f);
  float* columns[2] = {x.data(), y.data()};
  quelmar::FitPolynomial(columns, coef.data(), static_cast<int32_t>(x.size()), degree, precision,
                         method);
  if (power && !printLnA) {
    std::printf("%.9g\n%.9g\n", std::exp(static_cast<double>(coef[0])), coef[1]);
    return 0;
  }
  for (float c : coef) std::printf("%.9g\n", c);
  return 0;
}
