// The solver library as the program reaches it: loaded from its file through
// QLibrary, its routine looked up by the exported name.
#pragma once

#include <QLibrary>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

// Bit-for-bit equality, so that NaN data compare equal to themselves.
inline bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

using Tessiv = void (*)(float** points, float* coef, int32_t count, int32_t degree,
                        float precision);

class TessivLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    library_.setFileName(QString::fromUtf8(QUELMAR_LIBRARY));
    ASSERT_TRUE(library_.load()) << library_.errorString().toStdString();
    tessiv_ = reinterpret_cast<Tessiv>(library_.resolve("_Tessiv"));
    ASSERT_NE(tessiv_, nullptr);
  }
  void TearDown() override { library_.unload(); }

  // Calls the routine on copies of the columns, with guard values after
  // coef[degree]; checks that the columns and the guards are left as they
  // were, and returns coef[0..degree].
  std::vector<float> Fit(const std::vector<float>& x, const std::vector<float>& y, int32_t degree,
                         float precision = 1e-6f, std::optional<int32_t> count = std::nullopt) {
    constexpr float kGuard = -12345.625f;
    constexpr int kGuards = 4;
    std::vector<float> xs = x, ys = y;
    float* columns[2] = {xs.data(), ys.data()};
    const int filled = degree >= 0 ? degree + 1 : 0;
    std::vector<float> coef(static_cast<size_t>(filled + kGuards), kGuard);
    tessiv_(columns, coef.data(), count.value_or(static_cast<int32_t>(x.size())), degree,
            precision);
    EXPECT_TRUE(SameBits(xs, x)) << "x column changed";
    EXPECT_TRUE(SameBits(ys, y)) << "y column changed";
    for (int i = filled; i < filled + kGuards; ++i)
      EXPECT_EQ(coef[i], kGuard) << "wrote coef[" << i << "]";
    coef.resize(static_cast<size_t>(filled));
    return coef;
  }

  QLibrary library_;
  Tessiv tessiv_ = nullptr;
};
