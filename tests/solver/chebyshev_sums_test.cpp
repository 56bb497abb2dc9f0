// The streaming sums against the sums as they were first formed, and spread
// over threads against the one pass on a single thread: every sum, its low
// part and the |y| total must have the same bits, since the fit's answer
// (and its choice of method) follows from them.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "ChebyshevSums.h"
#include "ChebyshevSumsReference.h"

namespace {

std::vector<uint64_t> BitsOf(const quelmar::ChebyshevSums& sums) {
  std::vector<uint64_t> bits;
  for (const auto* part : {&sums.powers, &sums.moments}) {
    for (const quelmar::DoubleDouble& d : *part) {
      bits.push_back(std::bit_cast<uint64_t>(d.hi));
      bits.push_back(std::bit_cast<uint64_t>(d.lo));
    }
  }
  bits.push_back(std::bit_cast<uint64_t>(sums.absYSum));
  return bits;
}

// Counts around the block (64 points), the chunk a thread takes (256
// blocks) and whole windows of chunks, so that the last block, chunk and
// window come short in every way; x spread over many magnitudes and y with
// signed zeros, so that the roundings differ from one order to another.
TEST(ChebyshevSums, EveryNumberOfThreadsGivesTheBitsOfOnePass) {
  std::mt19937_64 random(20261215);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  const size_t counts[] = {1, 63, 64, 65, 16383, 16384, 16385, 32768 * 3 + 17, 300001};
  for (size_t count : counts) {
    std::vector<float> x(count), y(count);
    for (size_t i = 0; i < count; ++i) {
      x[i] = std::ldexp(unit(random), int(random() % 20) - 10);
      y[i] = i % 97 == 0 ? -0.0f : std::ldexp(unit(random), int(random() % 40) - 20);
    }
    x[0] = -1024.0f;
    if (count > 1) x[1] = 1024.0f;
    for (int degree : {0, 1, 4, 9}) {
      const auto one = BitsOf(quelmar::SumChebyshev(x.data(), y.data(), count, degree, -1024.0f,
                                                    1024.0f, 1));
      for (size_t threads : {2, 3, 8}) {
        EXPECT_EQ(BitsOf(quelmar::SumChebyshev(x.data(), y.data(), count, degree, -1024.0f,
                                               1024.0f, threads)),
                  one)
            << count << " points, degree " << degree << ", " << threads << " threads";
      }
    }
  }
}

// Counts around a group of four points, the four groups taken side by side
// and the block, every degree the solver takes, and values whose roundings
// differ from one order of addition to another.
TEST(ChebyshevSums, EveryDegreeGivesTheBitsOfTheFirstSums) {
  std::mt19937_64 random(20261218);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  const size_t counts[] = {1, 3, 4, 5, 15, 16, 17, 63, 64, 65, 127, 1000, 70001};
  for (size_t count : counts) {
    std::vector<float> x(count), y(count);
    for (size_t i = 0; i < count; ++i) {
      x[i] = std::ldexp(unit(random), int(random() % 12) - 6);
      y[i] = i % 13 == 0 ? -0.0f : std::ldexp(unit(random), int(random() % 60) - 30);
    }
    for (int degree = 0; degree <= 20; ++degree) {
      const auto want =
          BitsOf(quelmar::SumChebyshevReference(x.data(), y.data(), count, degree, -1.0f, 1.0f));
      for (size_t threads : {1, 2}) {
        EXPECT_EQ(BitsOf(quelmar::SumChebyshev(x.data(), y.data(), count, degree, -1.0f, 1.0f,
                                               threads)),
                  want)
            << count << " points, degree " << degree << ", " << threads << " threads";
      }
    }
  }
}

}  // namespace
