#include "protocols/number_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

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
  EXPECT_TRUE(std::isnan(ParseDecimal("nan")));
  EXPECT_TRUE(std::isnan(ParseDecimal(" -NaN(12)")));
  EXPECT_EQ(ParseDecimal("1e-999"), 0.0);
}

// The corners where a hand-made reading most easily parts from strtod: what a lone sign gives,
// and whether a number beyond the range of a double reads as infinity or as zero.
TEST(ParseDecimal, AgreesWithStrtodOnSignsAndOutOfRangeTexts) {
  const std::string zeros(400, '0');
  const std::string texts[] = {
      "+", "-", " -", "-x", "--5", "+-1", "-0", "-0x", "-0xg", "-.", "-e5",
      "0." + zeros + "1",                 // far below the smallest double, written without "e-"
      "-0." + zeros + "1",
      "1" + zeros,                         // far above the largest
      "-1" + zeros,
      "0." + zeros + "1e800",             // tiny digits, huge exponent: about 1e399
      "1" + zeros + "e-800",              // huge digits, tiny exponent: about 1e-400
      "1e-400xe-5", "1e400", "-1e400", "1e-400", "0.0001e-400", "1" + zeros + "e-5",
      "0x1p-2000", "0x1p2000", "-0x1p2000", "0x0.0001p-1100", "0x1" + zeros + "p-3000",
      // An exponent mark with no digits after it (a second sign included) is not part of the number.
      "0x1p+-1", "0x1p-+1", "0x1p", "0x1.8p+", "0x1P-x", "1e+-1", "1e", "1.5E-x", "2e+", "-3e-+2",
      "inf", "-INF", "infinity", "infx", " +Inf",
  };
  for (const std::string& text : texts) {
    const double expected = std::strtod(text.c_str(), nullptr);
    const double got = ParseDecimal(text);
    SCOPED_TRACE(text.size() > 40 ? text.substr(0, 20) + "..." + text.substr(text.size() - 10) : text);
    if (std::isinf(expected)) {
      EXPECT_EQ(got, expected);
    } else {
      EXPECT_DOUBLE_EQ(got, expected);
    }
#ifdef _WIN32
    // MinGW's strtod gives -0.0 for a sign with no number after it ("-x", "-."), where the C
    // library of Linux gives the +0.0 of "no conversion"; only the sign of a real zero counts.
    if (expected == 0 && std::signbit(expected) && text != "-0" && text.rfind("-0", 0) != 0) continue;
#endif
    EXPECT_EQ(std::signbit(got), std::signbit(expected));
  }
}

TEST(ScanNumberStart, SkipsCWhiteSpaceAndOneSign) {
  struct Case {
    const char* text;
    std::size_t digits;
    bool negative;
    bool sign;
  };
  const Case cases[] = {
      {"7", 0, false, false},     {" \t\n\v\f\r-7", 7, true, true}, {"+-7", 1, false, true},
      {"-", 1, true, true},       {"", 0, false, false},              {"\xE3\x80\x80-1", 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const NumberStart start = ScanNumberStart(c.text);
    EXPECT_EQ(start.digits, c.digits);
    EXPECT_EQ(start.negative, c.negative);
    EXPECT_EQ(start.sign, c.sign);
  }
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
