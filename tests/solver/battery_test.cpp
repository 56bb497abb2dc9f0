// The accuracy battery: NIST's polynomial sets and synthetic stress cases,
// each with the exact least-squares answer of its float data rounded to
// float.  Every coefficient must come out bit for bit, whatever precision
// the caller passes.
#include <bit>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "TessivLibrary.h"

namespace {

struct Problem {
  std::string name;
  std::string dataFile;
  bool power = false;  // fit the line through (ln x, ln y)
  int degree = 0;
  bool rankDeficient = false;
  std::vector<uint32_t> expectedBits;
};

std::vector<Problem> LoadProblems() {
  std::vector<Problem> problems;
  std::ifstream table(std::string(LSQ_FIXTURES) + "/expected.txt");
  std::string line;
  while (std::getline(table, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    Problem p;
    std::string kind;
    int rankDeficient = 0;
    fields >> p.name >> p.dataFile >> kind >> p.degree >> rankDeficient;
    p.power = kind == "power";
    p.rankDeficient = rankDeficient != 0;
    std::string hex;
    while (fields >> hex)
      p.expectedBits.push_back(static_cast<uint32_t>(std::stoul(hex, nullptr, 16)));
    problems.push_back(p);
  }
  return problems;
}

// Reads the "x y" pairs, each decimal rounded straight to float; for a
// power problem takes the logarithms as the program does (in double, stored
// as float).
void LoadPoints(const Problem& p, std::vector<float>& x, std::vector<float>& y) {
  std::ifstream data(std::string(LSQ_FIXTURES) + "/" + p.dataFile);
  std::string a, b;
  while (data >> a >> b) {
    x.push_back(std::strtof(a.c_str(), nullptr));
    y.push_back(std::strtof(b.c_str(), nullptr));
  }
  if (!p.power) return;
  for (float& v : x) v = static_cast<float>(std::log(static_cast<double>(v)));
  for (float& v : y) v = static_cast<float>(std::log(static_cast<double>(v)));
}

// Names the problem in test output instead of dumping its bytes.
void PrintTo(const Problem& p, std::ostream* out) { *out << p.name; }

class Battery : public TessivLibrary, public ::testing::WithParamInterface<Problem> {};

TEST_P(Battery, EveryCoefficientIsTheCorrectlyRoundedExactSolution) {
  const Problem& p = GetParam();
  std::vector<float> x, y;
  LoadPoints(p, x, y);
  ASSERT_GE(x.size(), 2u) << p.dataFile;
  ASSERT_EQ(p.expectedBits.size(), static_cast<size_t>(p.degree + 1));
  // The default setting, none at all, a value above 1, and nonsense.
  for (float precision : {1e-6f, 0.0f, 2.0f, -1.0f, std::nanf("")}) {
    const std::vector<float> coef = Fit(x, y, p.degree, precision);
    for (int k = 0; k <= p.degree; ++k) {
      EXPECT_EQ(std::bit_cast<uint32_t>(coef[k]), p.expectedBits[k])
          << p.name << " a" << k << " = " << coef[k] << " (precision " << precision << ")"
          << (p.rankDeficient ? ", minimum-norm solution" : "");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Lsq, Battery, ::testing::ValuesIn(LoadProblems()),
                         [](const ::testing::TestParamInfo<Problem>& info) {
                           return info.param.name;
                         });

}  // namespace
