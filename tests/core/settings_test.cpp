#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Errors.h"
#include "Settings.h"

namespace {

using corvan::ConversionError;

struct IntCase {
  const char* text;
  bool ok;
  int32_t value;
};

TEST(StrToInt, AcceptsBlanksSignAndDigitsOnly) {
  const IntCase cases[] = {
      {"1", true, 1},
      {"09", true, 9},
      {"  7", true, 7},
      {"+3", true, 3},
      {"-4", true, -4},
      {"0", true, 0},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, std::numeric_limits<int32_t>::min()},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999999999999999", false, 0},
      {"", false, 0},
      {" ", false, 0},
      {"+", false, 0},
      {"-", false, 0},
      {"5 ", false, 0},
      {"1.0", false, 0},
      {"abc", false, 0},
      {"1e2", false, 0},
      {"0x10", false, 0},
      {"\t5", false, 0},
      {"５", false, 0},  // full-width digit
  };
  for (const auto& c : cases) {
    if (c.ok) {
      EXPECT_EQ(corvan::StrToInt(c.text), c.value) << c.text;
    } else {
      EXPECT_THROW(corvan::StrToInt(c.text), ConversionError) << c.text;
    }
  }
}

TEST(StrToInt, MessageQuotesTheText) {
  try {
    corvan::StrToInt("");
    FAIL();
  } catch (const ConversionError& e) {
    EXPECT_STREQ(e.what(), "'' is not a valid integer value");
  }
  try {
    corvan::StrToInt("ab%sc");
    FAIL();
  } catch (const ConversionError& e) {
    EXPECT_STREQ(e.what(), "'ab%sc' is not a valid integer value");
  }
}

uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

struct FloatCase {
  const char* text;
  bool ok;
  float value;
};

TEST(StrToFloat, ParsesDecimalNumbersRoundedOnceToSingle) {
  const FloatCase cases[] = {
      {"0.000001", true, 0.000001f},
      {"0.00001", true, 0.00001f},
      {"2", true, 2.0f},
      {".5", true, 0.5f},
      {"5.", true, 5.0f},
      {"  1.25  ", true, 1.25f},
      {"-0.75", true, -0.75f},
      {"+8", true, 8.0f},
      {"1e-3", true, 0.001f},
      {"1E+2", true, 100.0f},
      {"0", true, 0.0f},
      {"3.4028235e38", true, std::numeric_limits<float>::max()},
      // Halfway between two floats in binary32; rounding through double
      // first would give the other neighbour.
      {"1.00000005960464477539062500000001", true, 1.00000011920928955078125f},
      {"", false, 0},
      {".", false, 0},
      {"0..1", false, 0},
      {"0.0.", false, 0},
      {"1e", false, 0},
      {"e5", false, 0},
      {"abc", false, 0},
      {"1,5", false, 0},
      {"inf", false, 0},
      {"nan", false, 0},
      {"0x1p3", false, 0},
      {"3.4028236e38", false, 0},  // rounds beyond the largest float
      {"1e39", false, 0},
      {"1e-50", false, 0},  // nothing but zero in single precision
  };
  for (const auto& c : cases) {
    if (c.ok) {
      EXPECT_EQ(Bits(corvan::StrToFloat(c.text)), Bits(c.value)) << c.text;
    } else {
      EXPECT_THROW(corvan::StrToFloat(c.text), ConversionError) << c.text;
    }
  }
}

TEST(StrToFloat, MessageQuotesTheText) {
  try {
    corvan::StrToFloat("0.0.");
    FAIL();
  } catch (const ConversionError& e) {
    EXPECT_STREQ(e.what(), "'0.0.' is not a valid floating point value");
  }
}

TEST(AcceptHighestPower, ReplacesCoefWithZerosAndWithdrawsTheFit) {
  corvan::WindowState state;
  corvan::AcceptHighestPower(state, 1);
  state.Coef[0] = 4.0f;
  state.Coef[1] = 5.0f;
  state.Cmd.jiSuanChecked = true;
  state.Cmd.multiChecked = true;
  state.Cmd.drawEnabled = true;

  corvan::AcceptHighestPower(state, 3);

  EXPECT_EQ(state.MMax, 3);
  for (int i = 0; i <= 3; ++i) EXPECT_EQ(state.Coef[i], 0.0f) << i;
  EXPECT_FALSE(state.Cmd.jiSuanChecked);
  // The kind of the last fit and the draw command stay as they were.
  EXPECT_TRUE(state.Cmd.multiChecked);
  EXPECT_TRUE(state.Cmd.drawEnabled);
}

// The one rule for the highest power, as the window's edit and the batch
// tool's --degree take it: 1 to 9 accepted, every other integer refused
// with nothing changed, and a text that is no integer raising the
// conversion's own error.
TEST(TakeHighestPower, AcceptsOneToNineOnly) {
  struct Case {
    const char* text;
    bool accepted;
    int32_t mmax;  // when accepted
  };
  const Case cases[] = {
      {"1", true, 1},   {"9", true, 9},   {"5", true, 5},   {"  3", true, 3},
      {"+2", true, 2},  {"007", true, 7}, {"0", false, 0},  {"10", false, 0},
      {"-1", false, 0}, {"99", false, 0}, {"-0", false, 0}, {"2147483647", false, 0},
  };
  for (const Case& c : cases) {
    corvan::WindowState state;
    corvan::AcceptHighestPower(state, 4);
    state.Coef[0] = 8.0f;
    state.Cmd.jiSuanChecked = true;

    EXPECT_EQ(corvan::TakeHighestPower(state, c.text), c.accepted) << c.text;

    if (c.accepted) {
      EXPECT_EQ(state.MMax, c.mmax) << c.text;
      EXPECT_EQ(state.Coef[0], 0.0f) << c.text;
      EXPECT_FALSE(state.Cmd.jiSuanChecked) << c.text;
    } else {
      EXPECT_EQ(state.MMax, 4) << c.text;
      EXPECT_EQ(state.Coef[0], 8.0f) << c.text;
      EXPECT_TRUE(state.Cmd.jiSuanChecked) << c.text;
    }
  }
}

TEST(TakeHighestPower, TextThatIsNoIntegerRaisesAndChangesNothing) {
  for (const char* text : {"", "1.5", "abc", "3 ", "99999999999"}) {
    corvan::WindowState state;
    corvan::AcceptHighestPower(state, 4);
    EXPECT_THROW(corvan::TakeHighestPower(state, text), ConversionError) << text;
    EXPECT_EQ(state.MMax, 4) << text;
  }
}

// The batch tool's defaults are the edits' starting texts, and both are
// taken by the rules they must pass.
TEST(InitialSettings, PassTheirOwnRules) {
  corvan::WindowState state;
  EXPECT_TRUE(corvan::TakeHighestPower(state, corvan::kInitialHighestPower));
  EXPECT_EQ(corvan::StrToFloat(corvan::kInitialPrecision), 0.000001f);
}

}  // namespace
