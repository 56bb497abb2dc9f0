// What the makers of random sheets share: a seeded die to choose forms
// with, and a column's letters.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>

namespace corvan::testing::xlsx {

class Dice {
 public:
  explicit Dice(uint32_t seed) : random_(seed) {}

  uint32_t Below(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(random_); }
  bool Chance(uint32_t oneIn) { return Below(oneIn) == 0; }
  std::string Pick(std::initializer_list<const char*> options) {
    return *(options.begin() + Below(uint32_t(options.size())));
  }

 private:
  std::mt19937 random_;
};

// The letters of column col, counted from 1: "A", "Z", "AA".
inline std::string ColumnLetters(uint32_t col) {
  std::string letters;
  for (uint32_t n = col; n > 0; n = (n - 1) / 26) {
    letters.insert(letters.begin(), char('A' + (n - 1) % 26));
  }
  return letters;
}

}  // namespace corvan::testing::xlsx
