#include "protocols/number_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace tavro {
namespace {

TEST(ParseDecimal, FollowsStrtodPrefixRules) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"14.074000", 14.074}, {"  \t 7.1xyz", 7.1}, {"+3.5", 3.5},   {"-0.25", -0.25},
      {"", 0.0},             {"abc", 0.0},         {"--5", 0.0},    {"1e3", 1000.0},
      {"0x10", 16.0},        {"0x", 0.0},          {"    7.000000", 7.0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ParseDecimal(c.text), c.value) << c.text;
  EXPECT_TRUE(std::isinf(ParseDecimal("1e999")));
  EXPECT_EQ(ParseDecimal("1e-999"), 0.0);
}

TEST(ParseLong, FollowsStrtolPrefixRules) {
  struct Case {
    const char* text;
    int base;
    long value;
  };
  const Case cases[] = {
      {"6E", 16, 0x6E},  {" 50", 16, 0x50},  {"0x5a", 16, 0x5A}, {"0xg", 16, 0},  {"7z", 16, 7},
      {"", 16, 0},       {"-1", 16, -1},     {"9", 10, 9},       {" 12ab", 10, 12},
      {"99999999999999999999", 10, LONG_MAX}, {"-99999999999999999999", 10, LONG_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseLong(c.text, c.base), c.value) << c.text;
}

TEST(FormatFixed, RoundsLikePrintf) {
  EXPECT_EQ(FormatFixed(14074000.01, 0), "14074000");
  EXPECT_EQ(FormatFixed(2.5, 0), "2");  // ties go to even, as printf does
  EXPECT_EQ(FormatFixed(14.074, 5), "14.07400");
  EXPECT_EQ(FormatFixed(-0.3, 0), "-0");
}

TEST(TrimText, RemovesCWhiteSpaceOnly) {
  EXPECT_EQ(TrimText(" \t\n\v\f\r14.074000 \r\n"), "14.074000");
  EXPECT_EQ(TrimText("   "), "");
  EXPECT_EQ(TrimText("\xE3\x80\x80x"), "\xE3\x80\x80x");  // a full-width blank is text
}

}  // namespace
}  // namespace tavro
