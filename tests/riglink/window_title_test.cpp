// The main window's title as the front ends format the link's mode and frequency.

#include "riglink/window_title.h"

#include <gtest/gtest.h>

#include <string>

namespace tavro {
namespace {

// Pins the exact text of the window title. Mode and frequency are trimmed and turned full width,
// and the mode is padded on the left to ten bytes, counted as Shift-JIS, where a full-width letter
// takes two. "USB" thus fills six bytes and gets four blanks, while "PKTUSB" needs twelve and is
// kept whole.
struct TitleCase {
  const char* name;
  const char* mode;
  const char* freq;
  const char* title;
};

class Title : public ::testing::TestWithParam<TitleCase> {};

TEST_P(Title, IsFullWidthWithTheModeRightAlignedInTenBytes) {
  const TitleCase& c = GetParam();
  EXPECT_EQ(FormatTitle(c.mode, c.freq), c.title);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Title,
    ::testing::Values(
        TitleCase{"ThreeLetterModeGetsFourBlanks", "USB", "7.074000",
                  "TAVRO v1.03 (64bit)        ＵＳＢ  ７．０７４０００"},
        TitleCase{"FourCharacterMode", "CW-R", "14.050000",
                  "TAVRO v1.03 (64bit)      ＣＷ－Ｒ  １４．０５００００"},
        TitleCase{"LongModeIsNotCut", "PKTUSB", "1.9", "TAVRO v1.03 (64bit)    ＰＫＴＵＳＢ  １．９"},
        TitleCase{"TextsAreTrimmed", " FM\t", " 145.000000 ",
                  "TAVRO v1.03 (64bit)          ＦＭ  １４５．００００００"},
        TitleCase{"NoMode", "", "7.1", "TAVRO v1.03 (64bit)                ７．１"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FullWidth, MapsPrintableAsciiAndTheBlank) {
  struct Case {
    std::string in, out;
  };
  // "!" and "~" are the two ends of the range that is mapped; a line feed and a half-width
  // katakana lie outside it and must come through unchanged.
  for (const Case& c : {Case{"!~", "！～"}, Case{"A z", "Ａ　ｚ"}, Case{"", ""}, Case{"7.0\n", "７．０\n"},
                        Case{"ｱ", "ｱ"}}) {
    std::string text = c.in;
    ToFullWidth(text);
    EXPECT_EQ(text, c.out) << c.in;
  }
  EXPECT_EQ(ShiftJisWidth("ＵＳＢ"), 6u);
  EXPECT_EQ(ShiftJisWidth("ｱA"), 2u);
}

}  // namespace
}  // namespace tavro
