// The look at two plain decimals of a line (PlainPair.h) against the token
// boundaries isspace gives and fast_float's correctly rounded singles
// (ConvertCommon, which the item machine's tests hold to the "%f" read):
// wherever the look answers it must have found the two tokens and the
// start of the third as a walk byte by byte finds them, read only the
// shape it promises, and given the same bits; and it must answer for the
// lines a data file is nearly made of.  The look at a delimited line is
// held likewise to the bytes of the line.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "CommonNumber.h"
#include "PlainPair.h"

namespace {

using corvan::common_number::IsBlank;
using corvan::plain_pair::kReadPast;
using corvan::plain_pair::ReadPlainPair;

// What the look made of a text, when it answered.
struct Pair {
  uint32_t first;
  uint32_t second;
  ptrdiff_t step;
};

// The text followed by exactly the bytes the look may read, of a value
// that is neither a blank nor part of a number, so that a read beyond them
// shows in the sanitizer tree and one into them cannot pass for digits.
std::optional<Pair> Look(const std::string& text, char fill = 'x') {
  std::vector<char> buffer(text.begin(), text.end());
  buffer.resize(text.size() + kReadPast, fill);
  float first = 0, second = 0;
  ptrdiff_t step = 0;
  if (!ReadPlainPair(buffer.data(), first, second, step)) return std::nullopt;
  return Pair{std::bit_cast<uint32_t>(first), std::bit_cast<uint32_t>(second), step};
}

// Whether a token is the shape the look promises to read: an optional
// "-", then digits and at most one "." among them, with at least one digit,
// and at most eight bytes besides the point.
bool PlainShape(const std::string& token) {
  size_t i = token.starts_with('-') ? 1 : 0;
  int digits = 0, points = 0;
  for (; i < token.size(); ++i) {
    if (token[i] >= '0' && token[i] <= '9') {
      ++digits;
    } else if (token[i] == '.') {
      ++points;
    } else {
      return false;
    }
  }
  return digits >= 1 && points <= 1 && token.size() - points <= 8;
}

// That the two numbers a look took from text are of the shape it promises
// and gave the singles fast_float makes of them.
void ExpectTakenAsPlain(const std::string& first, const std::string& second, const Pair& pair,
                        const std::string& text) {
  const std::string numbers[] = {first, second};
  const uint32_t bits[] = {pair.first, pair.second};
  for (int k = 0; k < 2; ++k) {
    EXPECT_TRUE(PlainShape(numbers[k])) << "took \"" << numbers[k] << "\" of \"" << text << '"';
    float value = 0;
    const std::string padded = numbers[k] + std::string(16, '\0');
    EXPECT_TRUE(corvan::common_number::ConvertCommon(padded.data(),
                                                     padded.data() + numbers[k].size(), value))
        << numbers[k];
    EXPECT_EQ(bits[k], std::bit_cast<uint32_t>(value)) << '"' << numbers[k] << '"';
  }
}

// Checks an answer against the walk byte by byte: the two tokens at the
// start of text and where the third begins.  Returns whether the look
// answered.  The text must begin with a token.
bool AnswersAsTheWalk(const std::string& text) {
  const std::optional<Pair> pair = Look(text);
  if (!pair) return false;
  std::vector<std::string> tokens;
  size_t i = 0;
  size_t third = std::string::npos;
  while (i < text.size() && tokens.size() < 3) {
    const size_t start = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    if (tokens.size() == 2) {
      third = start;
      break;
    }
    tokens.push_back(text.substr(start, i - start));
    while (i < text.size() && IsBlank(text[i])) ++i;
  }
  // Past the text lie the look's padding bytes, which begin a token too.
  if (third == std::string::npos && tokens.size() == 2) third = text.size();
  EXPECT_EQ(tokens.size(), 2u) << '"' << text << '"';
  if (tokens.size() != 2) return true;
  EXPECT_EQ(static_cast<size_t>(pair->step), third) << '"' << text << '"';
  EXPECT_LT(pair->step, 32) << '"' << text << '"';
  ExpectTakenAsPlain(tokens[0], tokens[1], *pair, text);
  return true;
}

TEST(PlainPair, ReadsTheLinesOfADataFile) {
  for (const char* text :
       {"0.000000 -0.284741\n", "12.345670 13.283901\n1", "99.999990 100.52\r\n0", "7 8\n9",
        "-0 -0.0\t1", "1. .5\n\n\n2", "-.25 5.\f3", "12345678 -123456.8 9", "0.1 0.2 0.3 0.4",
        "1\v2\v3", "3.14159 2.71828\n\r\n \t-1.0 0.5\n"}) {
    EXPECT_TRUE(AnswersAsTheWalk(text)) << '"' << text << '"';
  }
}

TEST(PlainPair, LeavesEveryOtherLineToTheWalk) {
  for (const char* text :
       {// Not two plain decimals of eight bytes or fewer besides the point.
        "123456789 1\n", "1 123456789\n", "1.23456789 1\n", "-12345678 1\n", "1 -1234567.8\n",
        "+1 2\n", "1 +2\n", "1e5 2\n", "1 2e5\n", "1.2.3 4\n", "- 1\n", ". 1\n", "-. 1\n", "1- 2\n",
        "--1 2\n", "1 2-\n", "nan 1\n", "1 inf\n", "0x10 1\n", "1,5 2\n", "1 2,\n",
        // The second token or the third runs beyond the 32 bytes looked at.
        "1                              2 3", "1 2                              3", "1 22222222",
        "1 2"}) {
    EXPECT_FALSE(Look(text).has_value()) << '"' << text << '"';
  }
}

// Every length of digits from 0 to 20 either side of the point, with and
// without the point, with either sign, beside a number of the common
// shape and then beside each other: the look answers only for the shape it
// promises, and then as fast_float does.
TEST(PlainPair, EveryLengthEitherSideOfThePoint) {
  std::mt19937_64 random(20261218);
  const auto digits = [&](int count) {
    std::string s;
    for (int k = 0; k < count; ++k) s += static_cast<char>('0' + random() % 10);
    return s;
  };
  std::vector<std::string> tokens;
  for (int whole = 0; whole <= 20; ++whole) {
    for (int fraction = 0; fraction <= 20; ++fraction) {
      for (const char* sign : {"", "-", "+"}) {
        for (bool point : {false, true}) {
          if (!point && fraction > 0) continue;
          tokens.push_back(sign + digits(whole) + (point ? "." : "") + digits(fraction));
        }
      }
    }
  }
  for (const std::string& token : tokens) {
    if (token.empty()) continue;
    const std::pair<std::string, std::string> pairs[] = {
        {token, "12.345670"}, {"-0.284741", token}, {token, token}};
    const char* const after[] = {" ", "\r\n", "\t"};
    for (int k = 0; k < 3; ++k) {
      const auto& [first, second] = pairs[k];
      const std::string text = first + after[k] + second + after[2 - k] + "1";
      EXPECT_EQ(AnswersAsTheWalk(text), PlainShape(first) && PlainShape(second))
          << '"' << text << '"';
    }
  }
}

// Decimals next to the points halfway between two singles, and one unit
// of their last place either side, in pairs: the look must round each to
// the correct single or leave the pair.
TEST(PlainPair, NearHalfwayPointsGiveTheCorrectlyRoundedSingle) {
  std::mt19937_64 random(20261219);
  std::uniform_real_distribution<float> magnitude(-7, 7);
  int answered = 0;
  for (int i = 0; i < 100000; ++i) {
    const float f = std::pow(10.0f, magnitude(random));
    const double halfway = (double{f} + double{std::nextafter(f, 1e30f)}) / 2;
    // Seven digits at most, so that a sign still fits the shape.
    std::string token;
    for (int places = static_cast<int>(random() % 8); places >= 0; --places) {
      char text[64];
      std::snprintf(text, sizeof text, "%.*f", places, halfway);
      token = text;
      if (token.size() - (places > 0) <= 7) break;
    }
    std::string nudged = token;
    for (size_t k = nudged.size(); k-- > 0;) {
      if (nudged[k] == '.') continue;
      if (nudged[k] != '9') {
        ++nudged[k];
        break;
      }
      nudged[k] = '0';
    }
    answered += AnswersAsTheWalk(token + " " + nudged + "\n1");
    answered += AnswersAsTheWalk("-" + nudged + "\t-" + token + " 1");
  }
  EXPECT_GT(answered, 100000) << "the look refused nearly everything";
}

// Tokens of any bytes a data file may hold, behind blanks of every kind:
// wherever the look answers, it answers as the walk.
TEST(PlainPair, AnyBytesAnswerAsTheWalkOrNotAtAll) {
  std::mt19937_64 random(20261220);
  const std::string bytes = "0123456789012345678901234567890123456789..--+eE,x\x1A";
  const char* const blanks[] = {" ", "\n", "\r\n", "\t", "\v", "\f", "\r", "  ", " \n\n \t"};
  int answered = 0;
  for (int i = 0; i < 300000; ++i) {
    std::string text;
    for (int token = 0; token < 3; ++token) {
      const size_t length = 1 + random() % 11;
      for (size_t k = 0; k < length; ++k) text += bytes[random() % bytes.size()];
      if (token < 2 || random() % 2) text += blanks[random() % std::size(blanks)];
    }
    answered += AnswersAsTheWalk(text);
  }
  EXPECT_GT(answered, 10000);
}

// What the look at a delimited line made of a text, when it answered.
std::optional<Pair> LookDelimited(const std::string& text, char separator, char fill = 'x') {
  std::vector<char> buffer(text.begin(), text.end());
  buffer.resize(text.size() + kReadPast, fill);
  float first = 0, second = 0;
  ptrdiff_t step = 0;
  if (!corvan::plain_pair::ReadPlainDelimitedPair(buffer.data(), separator, first, second, step)) {
    return std::nullopt;
  }
  return Pair{std::bit_cast<uint32_t>(first), std::bit_cast<uint32_t>(second), step};
}

// Checks an answer of the look at a delimited line against what the line
// says byte by byte: a field, the separator, a field, then "\n" or "\r\n",
// both fields of the plain shape and with no byte that ends a field, and
// the singles fast_float makes of them.  Returns whether the look answered.
bool AnswersAsTheLine(const std::string& text, char separator) {
  const std::optional<Pair> pair = LookDelimited(text, separator);
  if (!pair) return false;
  const size_t comma = text.find(separator);
  const size_t end = text.find('\n');
  EXPECT_NE(comma, std::string::npos) << '"' << text << '"';
  EXPECT_NE(end, std::string::npos) << '"' << text << '"';
  if (comma == std::string::npos || end == std::string::npos || comma > end) {
    ADD_FAILURE() << "answered for \"" << text << '"';
    return true;
  }
  const bool crlf = end > comma + 1 && text[end - 1] == '\r';
  const std::string fields[] = {text.substr(0, comma),
                                text.substr(comma + 1, end - comma - 1 - crlf)};
  EXPECT_EQ(static_cast<size_t>(pair->step), end + 1) << '"' << text << '"';
  ExpectTakenAsPlain(fields[0], fields[1], *pair, text);
  return true;
}

TEST(PlainPair, ReadsThePlainLinesOfADelimitedFile) {
  struct Line {
    const char* text;
    char separator;
  };
  for (const Line& line :
       {Line{"0.000000,-0.284741\n", ','}, Line{"12.345670;13.283901\n1", ';'},
        Line{"99.99999\t100.52\r\n0", '\t'}, Line{"7,8\n,", ','}, Line{"-0,-.5\n\"", ','},
        Line{"1.,12345678\r\n\r\n", ','}, Line{"-1234567,5\n", ','}}) {
    EXPECT_TRUE(AnswersAsTheLine(line.text, line.separator)) << '"' << line.text << '"';
  }
}

// Every line the look must leave to the reader's other roads, most of them
// read there to a pair all the same.
TEST(PlainPair, LeavesEveryOtherDelimitedLineToTheReader) {
  for (const char* text :
       {// Not a field, the separator, a field, the line's end.
        "1\n2\n", "1\n2,3\n", "1\"2\n", "1\r2\n", "1,2,3\n", "1,2;3\n", "1,2\r3\n", "1,2\r\r\n",
        "1,2\"\n", ",2\n", "1,\n", "1;2\n", "1\t2\n", "1,2", "1,2\r",
        // Quotes and blanks, which the record machine reads.
        "\"1\",2\n", "1,\"2\"\n", " 1,2\n", "1 ,2\n", "1,2 \n", "1,\t2\n",
        // Not two plain decimals of eight bytes besides the point.
        "123456789,1\n", "1,-12345678\n", "+1,2\n", "1e5,2\n", "1.2.3,4\n", "-,1\n", ".,1\n",
        "1-,2\n", "nan,1\n", "0x10,1\n"}) {
    EXPECT_FALSE(LookDelimited(text, ',').has_value()) << '"' << text << '"';
  }
  EXPECT_FALSE(LookDelimited("1,5;2\n", ';').has_value()) << "a decimal comma";
  EXPECT_FALSE(LookDelimited("1,2\n", '\t').has_value()) << "another separator";
}

// Lines of any bytes a delimited file may hold: wherever the look answers,
// it answers as the line says.
TEST(PlainPair, AnyDelimitedLineAnswersAsItsBytesOrNotAtAll) {
  std::mt19937_64 random(20261221);
  const std::string bytes = "01234567890123456789012345678901234567890123456789..--+e,;\t\r\n\" x";
  int answered = 0;
  for (const char separator : {',', ';', '\t'}) {
    for (int i = 0; i < 200000; ++i) {
      std::string text;
      for (int field = 0; field < 3; ++field) {
        const size_t length = random() % 11;
        for (size_t k = 0; k < length; ++k) text += bytes[random() % bytes.size()];
        if (field == 0) text += separator;
        if (field == 1) text += random() % 4 == 0 ? "\r\n" : "\n";
      }
      answered += AnswersAsTheLine(text, separator);
    }
  }
  EXPECT_GT(answered, 10000);
}

TEST(PlainPair, TokenLengthIsTheFirstBlankWithinSixteenBytes) {
  using corvan::plain_pair::TokenLength;
  for (const char* blank : {" ", "\t", "\n", "\v", "\f", "\r"}) {
    for (int length = 1; length <= 17; ++length) {
      const std::string text = std::string(length, '7') + blank + std::string(32, '7');
      EXPECT_EQ(TokenLength(text.c_str()), std::min(length, 16)) << length;
    }
  }
}

}  // namespace
