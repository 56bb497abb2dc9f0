/*
 * Checks when the top-level error text gains a full stop, by running each message through
 * TopLevelErrorText and comparing the result.
 */
#include <gtest/gtest.h>

#include "Errors.h"

namespace {

struct FullStopCase {
  const char* message;
  const char* shown;
};

TEST(TopLevelErrorText, AppendsFullStopOnlyAfterCharactersSortingAfterPoint) {
  // An empty message has no last character to compare, so it stays empty.
  const FullStopCase cases[] = {
      {"'' is not a valid integer value", "'' is not a valid integer value."},
      {"Can't Load Library!", "Can't Load Library!"},  // '!' sorts before '.'
      {"Already ended.", "Already ended."},
      {"无法写入结果文件：a-Result.txt", "无法写入结果文件：a-Result.txt."},
      {"数据", "数据."},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(corvan::TopLevelErrorText(c.message), c.shown) << c.message;
  }
}

}  // namespace
