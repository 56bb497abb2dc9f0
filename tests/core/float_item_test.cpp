// One "%f" item: where it ends, whether it is a finite float, and its exact
// bits, whatever the pieces it arrives in.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Errors.h"
#include "FloatItem.h"

namespace {

struct ItemCase {
  std::string text;            // the item and what follows it
  size_t taken;                // how much of text the item is
  std::optional<float> value;  // none: refused
};

constexpr std::nullopt_t kRefused = std::nullopt;

std::vector<ItemCase> Cases() {
  constexpr float kMaxFloat = 0x1.fffffep127f;
  const std::string halfway = "1.000000059604644775390625";  // 1 + 2^-24
  const std::string zeros(3000, '0');
  return {
      // Decimal forms; the item stops where no number can go on.
      {"0", 1, 0.0f},
      {"-0", 2, -0.0f},
      {"+1.5", 4, 1.5f},
      {"1.", 2, 1.0f},
      {".5 ", 2, 0.5f},
      {"-.5e1", 5, -5.0f},
      {"2.e+3", 5, 2000.0f},
      {"1E-2\n", 4, 0.01f},
      {"1e5e5", 3, 1e5f},
      {"1.2.3", 3, 1.2f},
      {"1-2", 1, 1.0f},
      {"00x1", 2, 0.0f},
      {"007", 3, 7.0f},
      {"1844674407.3709551621", 21, 0x1.b7cdfep30f},  // digits 2^64 + 5: wrap to 5 in 64 bits
      // Beginnings of numbers that never become one.
      {"", 0, kRefused},
      {",", 0, kRefused},
      {"-", 1, kRefused},
      {".", 1, kRefused},
      {"+.e1", 2, kRefused},
      {"100ergs", 4, kRefused},
      {"1e+", 3, kRefused},
      {"1e+x", 3, kRefused},
      // No hexadecimal form: "0x" ends a decimal "0" at its "x".
      {"0x1.8p3", 1, 0.0f},
      {"-0X10 ", 2, -0.0f},
      {"0x", 1, 0.0f},
      {"10x5", 2, 10.0f},
      {"0.5x", 3, 0.5f},
      {"1p3", 1, 1.0f},
      {"+x1", 1, kRefused},
      {"x10", 0, kRefused},
      // Infinities and NaNs are read whole, then refused.
      {"inf", 3, kRefused},
      {"-Inf1", 4, kRefused},
      {"INFINITY", 8, kRefused},
      {"infinite", 7, kRefused},
      {"infin", 5, kRefused},
      {"nan", 3, kRefused},
      {"nanx", 3, kRefused},
      {"NaN(0x1_a) ", 10, kRefused},
      {"nan(x y", 5, kRefused},
      // Range: overflow refused, underflow to zero or a subnormal.
      {"1e50", 4, kRefused},
      {"-1e50", 5, kRefused},
      {"3.4028235677973366e38", 21, kMaxFloat},
      {"3.4028235677973367e38", 21, kRefused},
      {"1e-50", 5, 0.0f},
      {"-1e-50", 6, -0.0f},
      {"1.4e-45", 7, 0x1p-149f},
      {"1e99999999999999999999999", 25, kRefused},
      {"1e-99999999999999999999999", 26, 0.0f},
      {"0e99999999999999999999999", 25, 0.0f},
      // Rounded once, straight to float.
      {"1.000000059604644775390626", 26, 0x1.000002p0f},
      {"1.000000059604644776", 20, 0x1.000002p0f},  // as a double exactly halfway
      {halfway, halfway.size(), 1.0f},
      {"7."
       "0064923216240853546186479164495806564013097093825788587853414194489554134293030074331909418"
       "1060791015625e-46",
       110, 0.0f},  // 2^-150 exactly: ties to even
      {"7.006492321624085354618647916449580656401309709382578858785342e-46", 66, 0x1p-149f},
      // Digits beyond the kept ones.
      {halfway + zeros, halfway.size() + zeros.size(), 1.0f},
      {halfway + zeros + "1", halfway.size() + zeros.size() + 1, 0x1.000002p0f},
      {"1" + zeros + "e-3000", zeros.size() + 7, 1.0f},
      {"0." + zeros + "1e3001", zeros.size() + 8, 1.0f},
  };
}

// Feeds text in the two pieces [0, split) and [split, end), as a reader
// does when a chunk ends inside the item; returns how much was taken.
size_t FeedInTwo(corvan::FloatItem& item, const std::string& text, size_t split) {
  const char* begin = text.data();
  const char* middle = begin + split;
  const char* end = begin + text.size();
  item.Reset();
  const char* stop = item.Feed(begin, middle);
  if (stop == middle) stop = item.Feed(middle, end);
  return static_cast<size_t>(stop - begin);
}

TEST(FloatItem, EndsConvertsAndRefusesAlikeWhereverThePiecesSplit) {
  corvan::FloatItem item;
  for (const ItemCase& c : Cases()) {
    SCOPED_TRACE(c.text.substr(0, 60));
    for (size_t split = 0; split <= c.text.size(); ++split) {
      ASSERT_EQ(FeedInTwo(item, c.text, split), c.taken) << "split at " << split;
      if (c.value) {
        ASSERT_EQ(std::bit_cast<uint32_t>(item.Finish()), std::bit_cast<uint32_t>(*c.value))
            << "split at " << split;
        ASSERT_NO_THROW(item.Check()) << "split at " << split;
      } else {
        ASSERT_THROW(item.Finish(), corvan::DataFormatError) << "split at " << split;
        ASSERT_THROW(item.Check(), corvan::DataFormatError) << "split at " << split;
      }
    }
  }
}

TEST(FloatItem, TakesOneCharacterAtATime) {
  corvan::FloatItem item;
  for (const ItemCase& c : Cases()) {
    SCOPED_TRACE(c.text.substr(0, 60));
    item.Reset();
    size_t taken = 0;
    while (taken < c.text.size() &&
           item.Feed(&c.text[taken], &c.text[taken] + 1) != &c.text[taken]) {
      ++taken;
    }
    ASSERT_EQ(taken, c.taken);
    if (c.value) {
      EXPECT_EQ(std::bit_cast<uint32_t>(item.Finish()), std::bit_cast<uint32_t>(*c.value));
    } else {
      EXPECT_THROW(item.Finish(), corvan::DataFormatError);
    }
  }
}

// Short decimals take a quicker road than the library converter; they must
// land on the same float.  Random decimals of up to 20 digits with
// exponents around the road's edge of +-22, and decimals of 16 to 19 digits
// next to the points halfway between two floats, where rounding through
// double goes wrong.
TEST(FloatItem, ShortDecimalsAgreeWithTheLibraryConverter) {
  std::mt19937_64 random(2024);
  std::vector<std::string> texts;
  for (int n = 0; n < 100000; ++n) {
    const std::string whole = std::to_string(random());
    const std::string digits = whole.substr(0, 1 + random() % whole.size());
    const size_t point = random() % (digits.size() + 1);
    std::string text = digits.substr(0, point) + "." + digits.substr(point);
    if (random() % 4 != 0) {
      text += 'e';
      text += std::to_string(static_cast<int>(random() % 61) - 30);
    }
    texts.push_back(text);
  }
  const uint32_t lowest = std::bit_cast<uint32_t>(1e-25f);
  const uint32_t highest = std::bit_cast<uint32_t>(1e35f);
  for (int n = 0; n < 100000; ++n) {
    const auto below =
        std::bit_cast<float>(static_cast<uint32_t>(lowest + random() % (highest - lowest)));
    const double halfway = (static_cast<double>(below) + std::nextafter(below, 2e35f)) / 2;
    char text[40];
    std::snprintf(text, sizeof text, "%.*e", static_cast<int>(15 + random() % 4), halfway);
    texts.push_back(text);
  }
  corvan::FloatItem item;
  for (const std::string& text : texts) {
    float expected = 0.0f;
    const auto library = std::from_chars(text.data(), text.data() + text.size(), expected);
    if (library.ec != std::errc()) continue;
    item.Reset();
    ASSERT_EQ(item.Feed(text.data(), text.data() + text.size()), text.data() + text.size());
    ASSERT_EQ(std::bit_cast<uint32_t>(item.Finish()), std::bit_cast<uint32_t>(expected)) << text;
  }
}

}  // namespace
