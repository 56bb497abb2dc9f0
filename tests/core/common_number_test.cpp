// The plain-decimal conversion against fast_float's (ConvertCommon), which
// the item machine's tests hold to the correctly rounded single: wherever
// the plain one answers it must give the same bits, and it must answer for
// the shape a data file is nearly made of.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "CommonNumber.h"
#include "PlainDecimalReference.h"

namespace {

using corvan::common_number::ConvertCommon;
using corvan::common_number::ConvertPlainDecimal;
using corvan::common_number::kPadding;
using corvan::common_number::kPaddingBefore;

// The token with digits before it and after it, where the reader's text
// has the token before and padding, so that no digit beyond the token is
// taken by mistake.
struct Padded {
  explicit Padded(const std::string& token,
                  const std::string& before = std::string(kPaddingBefore, '7'))
      : text(before + token + std::string(kPadding + 8, '7')),
        first(before.size()),
        length(token.size()) {}
  const char* begin() const { return text.data() + first; }
  const char* end() const { return begin() + length; }
  std::string text;
  size_t first;
  size_t length;
};

// Whether the plain conversion answered; when it did, it must agree with
// fast_float to the bit.
bool AnswersAlike(const std::string& token) {
  const Padded padded(token);
  float plain = 0;
  if (!ConvertPlainDecimal(padded.begin(), padded.end(), plain)) return false;
  float common = 0;
  EXPECT_TRUE(ConvertCommon(padded.begin(), padded.end(), common)) << token;
  EXPECT_EQ(std::bit_cast<uint32_t>(plain), std::bit_cast<uint32_t>(common)) << token;
  return true;
}

TEST(PlainDecimal, TakesTheShapesOfADataFile) {
  for (const char* token : {"0.000000", "-0.284741", "123.456789", "7", "-0", "-0.000000", ".5",
                            "5.", "-.25", "1234567.12345678", "-0000000.0000001", "99999999"}) {
    EXPECT_TRUE(AnswersAlike(token)) << token;
  }
}

TEST(PlainDecimal, LeavesEveryOtherShapeToTheFullConversion) {
  for (const char* token :
       {"", "-", ".", "-.", "+1", "1e5", "1.2.3", "--1", "1-", "0x10", "123456789.5",
        "1.123456789", "12345678901234567", "16777217", "1,5", "1 2", "inf", "nan", "-1.5e-3"}) {
    float value = 0;
    const Padded padded(token);
    EXPECT_FALSE(ConvertPlainDecimal(padded.begin(), padded.end(), value)) << token;
  }
}

// Decimals next to the points halfway between two singles, where a double
// rounded again to single could go the wrong way: the halfway point itself
// (where 2^24 + 1 and its like are exact), and one unit of the last decimal
// place either side of it.
TEST(PlainDecimal, NearHalfwayPointsGiveTheCorrectlyRoundedSingle) {
  std::mt19937_64 random(20261215);
  std::uniform_real_distribution<float> magnitude(-8, 8);
  int answered = 0;
  for (int i = 0; i < 200000; ++i) {
    const float f = std::pow(10.0f, magnitude(random));
    const double halfway = (double{f} + double{std::nextafter(f, 1e30f)}) / 2;
    const int places = static_cast<int>(random() % 9);
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", places, halfway);
    std::string token = text;
    answered += AnswersAlike(token);
    for (int step : {-1, 1}) {
      std::string nudged = token;
      // One unit in the last place, carried as far as it must go.
      for (size_t k = nudged.size(); k-- > 0;) {
        if (nudged[k] == '.') continue;
        const int digit = nudged[k] - '0' + step;
        if (digit >= 0 && digit <= 9) {
          nudged[k] = static_cast<char>('0' + digit);
          break;
        }
        nudged[k] = step > 0 ? '0' : '9';
        if (k == 0) nudged.insert(nudged.begin(), '1');
      }
      answered += AnswersAlike(nudged);
      answered += AnswersAlike("-" + nudged);
    }
  }
  EXPECT_GT(answered, 300000) << "the plain conversion refused nearly everything";
}

TEST(PlainDecimal, RandomDigitsGiveTheSameBitsAsFastFloat) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 1000000; ++i) {
    std::string token = random() % 2 ? "-" : "";
    const int whole = static_cast<int>(random() % 10);
    const int fraction = static_cast<int>(random() % 10);
    for (int k = 0; k < whole; ++k) token += static_cast<char>('0' + random() % 10);
    if (random() % 8 != 0) token += '.';
    for (int k = 0; k < fraction; ++k) token += static_cast<char>('0' + random() % 10);
    AnswersAlike(token);
  }
}

// The conversion that reads the whole token in one vector takes and refuses
// exactly the tokens the one that converted the two sides of the point apart
// did, to the same bits: tokens of the plain shape with the point anywhere,
// and tokens of any bytes, behind any bytes.
TEST(PlainDecimal, TakesAndRefusesAsTheConversionBySides) {
  std::mt19937_64 random(20261216);
  const std::string odd = ".-+eE,x \t";
  int taken = 0;
  for (int i = 0; i < 2000000; ++i) {
    const bool shaped = i % 2 == 0;
    const size_t length = random() % 18;
    std::string token;
    if (shaped) {
      if (length > 0 && random() % 2) token += '-';
      while (token.size() < length) token += static_cast<char>('0' + random() % 10);
      if (length > 0 && random() % 8 != 0) token[random() % length] = '.';
    } else {
      for (size_t k = 0; k < length; ++k) {
        token += random() % 4 ? static_cast<char>('0' + random() % 10) : odd[random() % odd.size()];
      }
    }
    std::string before(kPaddingBefore, '\0');
    for (char& c : before) c = static_cast<char>(random() % 256);
    const Padded padded(token, before);
    float now = 0;
    float then = 0;
    const bool takes = ConvertPlainDecimal(padded.begin(), padded.end(), now);
    ASSERT_EQ(takes, corvan::reference::ConvertPlainDecimal(padded.begin(), padded.end(), then))
        << '"' << token << '"';
    if (takes) {
      ++taken;
      ASSERT_EQ(std::bit_cast<uint32_t>(now), std::bit_cast<uint32_t>(then)) << token;
    }
  }
  EXPECT_GT(taken, 500000) << "too few tokens of the plain shape to compare";
}

}  // namespace
