/*
 * Checks the lookups that turn a mode name and a frequency in MHz into what four rig dialects
 * send, and the lookups that turn received codes back into names. One shared table drives the send
 * side, so a name is compared across ICOM, YAESU1, YAESU2 and YAESU3 in a single row. The receive
 * tests walk code ranges and pin down what an unlisted code gives, which differs by dialect: an
 * empty name, no value, or SSB. The tests share constant data alone, so their order does not
 * matter.
 */
#include "protocols/mode_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace tavro {
namespace {

using Cmd = YaesuCommand;

// One row per name whose codes differ or take their own path (sideband, filter forms, names a
// dialect lacks, case). nullopt means "not in that dialect's table".
struct SendCase {
  const char* name;
  // Decides the result just for SSB and its filter forms in these rows: SSB1 at 7.0 gives code
  // 0x00, SSB2 at 21.0 gives 0x01.
  double freqMHz;
  // Mode byte, then filter byte. Empty braces mean that no filter byte is sent, which is not the
  // same as filter 0x00: LSB carries none, LSB0 carries 0x00.
  std::optional<IcomModeCode> icom;
  // The mode stands in the first byte and the command number 7 in the last. YAESU2 puts its mode
  // in the fourth byte, before 0x0C.
  std::optional<Cmd> yaesu1;
  std::optional<Cmd> yaesu2;
  // A view does not own its text. The rows point at string literals, which live as long as the
  // program.
  std::optional<std::string_view> yaesu3;
};

const SendCase kSendCases[] = {
    {"LSB", 7.0, IcomModeCode{0x00, {}}, Cmd{0, 0, 0, 0, 7}, Cmd{0, 0, 0, 0x00, 0x0C}, "MD01;"},
    {"USB", 14.0, IcomModeCode{0x01, {}}, Cmd{1, 0, 0, 0, 7}, Cmd{0, 0, 0, 0x01, 0x0C}, "MD02;"},
    {"CW", 7.0, IcomModeCode{0x03, {}}, Cmd{2, 0, 0, 0, 7}, Cmd{0, 0, 0, 0x02, 0x0C}, "MD03;"},
    {"CW-R", 7.0, IcomModeCode{0x07, {}}, Cmd{3, 0, 0, 2, 7}, Cmd{0, 0, 0, 0x03, 0x0C}, "MD07;"},
    {"AM", 7.0, IcomModeCode{0x02, {}}, Cmd{4, 0, 0, 4, 7}, Cmd{0, 0, 0, 0x04, 0x0C}, "MD05;"},
    {"AM-S", 7.0, IcomModeCode{0x02, {}}, Cmd{4, 0, 0, 4, 7}, Cmd{0, 0, 0, 0x05, 0x0C}, std::nullopt},
    {"AM-N", 7.0, std::nullopt, std::nullopt, std::nullopt, "MD0D;"},
    {"FM", 7.0, IcomModeCode{0x05, {}}, Cmd{8, 0, 0, 7, 7}, Cmd{0, 0, 0, 0x06, 0x0C}, "MD04;"},
    {"FM-N", 7.0, std::nullopt, std::nullopt, Cmd{0, 0, 0, 0x07, 0x0C}, "MD0B;"},
    {"WFM", 7.0, IcomModeCode{0x06, {}}, std::nullopt, std::nullopt, std::nullopt},
    {"RTTY", 7.0, IcomModeCode{0x04, {}}, std::nullopt, Cmd{0, 0, 0, 0x08, 0x0C}, "MD06;"},
    {"RTTY-R", 7.0, IcomModeCode{0x08, {}}, std::nullopt, Cmd{0, 0, 0, 0x09, 0x0C}, std::nullopt},
    {"FSK", 7.0, std::nullopt, std::nullopt, std::nullopt, "MD06;"},
    {"FSK-R", 7.0, std::nullopt, std::nullopt, std::nullopt, "MD09;"},
    {"PSK", 7.0, IcomModeCode{0x12, {}}, std::nullopt, std::nullopt, std::nullopt},
    {"PSK-R", 7.0, IcomModeCode{0x13, {}}, std::nullopt, std::nullopt, std::nullopt},
    {"DIG", 7.0, std::nullopt, Cmd{0x0A, 0, 0, 0, 7}, std::nullopt, std::nullopt},
    {"PKT", 7.0, std::nullopt, Cmd{0x0C, 0, 0, 0, 7}, std::nullopt, std::nullopt},
    {"PKT-L", 7.0, std::nullopt, std::nullopt, Cmd{0, 0, 0, 0x0A, 0x0C}, "MD08;"},
    {"PKT-F", 7.0, std::nullopt, std::nullopt, Cmd{0, 0, 0, 0x0B, 0x0C}, std::nullopt},
    {"PKT-U", 7.0, std::nullopt, std::nullopt, std::nullopt, "MD0C;"},
    {"PKT-FM", 7.0, std::nullopt, std::nullopt, std::nullopt, "MD0A;"},
    {"C4FM", 7.0, std::nullopt, std::nullopt, std::nullopt, "MD0E;"},
    // FT8/FT4 are upper sideband even on low bands.
    {"FT8", 3.5, IcomModeCode{0x01, {}}, Cmd{1, 0, 0, 0, 7}, Cmd{0, 0, 0, 0x01, 0x0C}, "MD02;"},
    {"FT4", 7.0, IcomModeCode{0x01, {}}, Cmd{1, 0, 0, 0, 7}, Cmd{0, 0, 0, 0x01, 0x0C}, "MD02;"},
    // The sideband boundary is 8 MHz, inclusive on the upper side.
    {"SSB", 7.999999, IcomModeCode{0x00, {}}, Cmd{0, 0, 0, 0, 7}, Cmd{0, 0, 0, 0x00, 0x0C}, "MD01;"},
    {"SSB", 8.0, IcomModeCode{0x01, {}}, Cmd{1, 0, 0, 0, 7}, Cmd{0, 0, 0, 0x01, 0x0C}, "MD02;"},
    // Filter forms are ICOM only.
    {"USB2", 14.0, IcomModeCode{0x01, 0x02}, std::nullopt, std::nullopt, std::nullopt},
    {"LSB0", 7.0, IcomModeCode{0x00, 0x00}, std::nullopt, std::nullopt, std::nullopt},
    {"AM1", 7.0, IcomModeCode{0x02, 0x01}, std::nullopt, std::nullopt, std::nullopt},
    {"CW2", 7.0, IcomModeCode{0x03, 0x02}, std::nullopt, std::nullopt, std::nullopt},
    {"FM0", 7.0, IcomModeCode{0x05, 0x00}, std::nullopt, std::nullopt, std::nullopt},
    {"RTY1", 7.0, IcomModeCode{0x04, 0x01}, std::nullopt, std::nullopt, std::nullopt},
    {"SSB1", 7.0, IcomModeCode{0x00, 0x01}, std::nullopt, std::nullopt, std::nullopt},
    {"SSB2", 21.0, IcomModeCode{0x01, 0x02}, std::nullopt, std::nullopt, std::nullopt},
    // Names nobody sends.
    {"PKT-R", 7.0, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    {"usb", 14.0, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    {"", 14.0, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
};

TEST(ModeSendTables, EachNameGivesItsCodeInEveryDialect) {
  for (const auto& c : kSendCases) {
    // Names the row in a failure message. The checks below are EXPECT, so one bad row does not
    // hide the rows after it.
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.freqMHz));
    // Both sides are optionals, so this one comparison covers a wrong code, a code where none
    // belongs, and a lacking code.
    EXPECT_EQ(IcomSendCode(c.name, c.freqMHz), c.icom);
    EXPECT_EQ(Yaesu1SendCommand(c.name, c.freqMHz), c.yaesu1);
    EXPECT_EQ(Yaesu2SendCommand(c.name, c.freqMHz), c.yaesu2);
    EXPECT_EQ(Yaesu3SendText(c.name, c.freqMHz), c.yaesu3);
  }
}

// Regression: CW and CW-R were sent to a YAESU1 rig with each other's codes, so a relayed "CW"
// read back from the rig as "CW-R".
TEST(ModeSendTables, Yaesu1SendsTheCodeItReadsBack) {
  // AM-S is left out because it shares code 4 with AM and would read back as AM. None of these
  // names depends on the frequency.
  for (const char* name : {"LSB", "USB", "CW", "CW-R", "AM", "FM", "DIG", "PKT"}) {
    const auto cmd = Yaesu1SendCommand(name, 14.0);
    // Must stop the test here, since the next line dereferences the optional.
    ASSERT_TRUE(cmd.has_value()) << name;
    // Only the first byte is handed to the reader: CW sends 2, 0, 0, 0, 7, and the 2 must come
    // back as CW.
    EXPECT_EQ(Yaesu1ReceiveName((*cmd)[0]), std::optional<std::string_view>(name)) << name;
  }
}

// Regression: YAESU2 sent "CW" as the 1000MP's lower-side CW (03) and "CW-R" as its upper-side
// CW (02). The radio's mode command numbers its modes in this order.
TEST(ModeSendTables, Yaesu2SendsTheRadiosOwnModeNumbers) {
  // The numbers are written out here instead of being taken from kSendCases, so that a mistake in
  // that table cannot confirm itself. FM-N with 0x07 is checked in kSendCases alone.
  const std::pair<const char*, std::uint8_t> radio[] = {
      {"LSB", 0x00}, {"USB", 0x01}, {"CW", 0x02},     {"CW-R", 0x03},   {"AM", 0x04},    {"AM-S", 0x05},
      {"FM", 0x06},  {"RTTY", 0x08}, {"RTTY-R", 0x09}, {"PKT-L", 0x0A}, {"PKT-F", 0x0B},
  };
  for (const auto& [name, code] : radio) {
    const auto cmd = Yaesu2SendCommand(name, 14.0);
    ASSERT_TRUE(cmd.has_value()) << name;
    EXPECT_EQ((*cmd)[3], code) << name;
    EXPECT_EQ((*cmd)[4], 0x0C) << name;
  }
}

// Unlike Yaesu3SendText, which gives no value for an empty or unlisted name, this lookup still
// yields a text to answer with.
TEST(ModeSendTables, Yaesu3ModeAnswerFallsBackToCw) {
  EXPECT_EQ(Yaesu3ModeAnswer("", 14.0), "MD03;");       // nothing known yet
  EXPECT_EQ(Yaesu3ModeAnswer("WFM", 14.0), "MD03;");    // not in the YAESU3 table
  EXPECT_EQ(Yaesu3ModeAnswer("SSB", 7.0), "MD01;");     // side rule on the panel frequency
  EXPECT_EQ(Yaesu3ModeAnswer("SSB", 14.0), "MD02;");
  EXPECT_EQ(Yaesu3ModeAnswer("PKT-FM", 14.0), "MD0A;");
}

TEST(ModeReceiveTables, IcomCodesOutsideTheTableGiveTheEmptyName) {
  // Code 0x06 is absent although WFM is sent with it, so reading 0x06 must give the empty name.
  const std::map<int, std::string> named = {{0x00, "LSB"},  {0x01, "USB"},    {0x02, "AM"},
                                            {0x03, "CW"},   {0x04, "RTTY"},   {0x05, "FM"},
                                            {0x07, "CW-R"}, {0x08, "RTTY-R"}, {0x12, "PSK"},
                                            {0x13, "PSK-R"}};
  // The counter is an int because an eight-bit one would wrap from 255 to 0 and the loop would not
  // end.
  for (int code = 0; code < 256; ++code) {
    const auto it = named.find(code);
    EXPECT_EQ(IcomReceiveName(static_cast<std::uint8_t>(code)), it == named.end() ? "" : it->second)
        << "code " << code;
  }
}

TEST(ModeReceiveTables, Yaesu1UnlistedCodesIgnoreTheReply) {
  const std::map<int, std::string> named = {{0, "LSB"}, {1, "USB"}, {2, "CW"},  {3, "CW-R"}, {4, "AM"},
                                            {6, "WFM"}, {8, "FM"},  {10, "DIG"}, {12, "PKT"}};
  for (int code = 0; code < 16; ++code) {
    const auto it = named.find(code);
    const auto name = Yaesu1ReceiveName(static_cast<std::uint8_t>(code));
    // No value differs from the empty name ICOM gives: here the caller learns that the reply
    // should be ignored, not that the mode is nameless.
    if (it == named.end()) {
      EXPECT_FALSE(name.has_value()) << "code " << code;
    } else {
      EXPECT_EQ(name, std::optional<std::string_view>(it->second)) << "code " << code;
    }
  }
}

// The codes read here are not the ones sent: AM goes out as 0x04 but is read as 3. The flag picks
// between two names for one code, so 2 is CW-R with the bit clear and CW with it set.
TEST(ModeReceiveTables, Yaesu2DependsOnBit7OfTheNextByte) {
  struct Case {
    std::uint8_t b7;
    const char* clear;
    const char* set;
  };
  const Case cases[] = {{0, "LSB", "LSB"},   {1, "USB", "USB"},       {2, "CW-R", "CW"},
                        {3, "AM", "AM-S"},   {4, "FM", "FM"},         {5, "RTTY", "RTTY-R"},
                        {6, "PKT", "PKT-R"}, {7, "SSB", "SSB"},       {0xFF, "SSB", "SSB"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Yaesu2ReceiveName(c.b7, false), c.clear) << int(c.b7);
    EXPECT_EQ(Yaesu2ReceiveName(c.b7, true), c.set) << int(c.b7);
  }
}

TEST(ModeReceiveTables, Yaesu3UnknownCharactersReadAsSsb) {
  // Paired with names by position, so '1' is LSB and 'A' is PKT-FM. Both hold 14 entries; a longer
  // string would index past the array.
  const std::string codes = "123456789ABCDE";
  const char* names[] = {"LSB", "USB",   "CW",    "FM",     "AM",   "FSK",   "CW-R",
                         "PKT-L", "FSK-R", "PKT-FM", "FM-N", "PKT-U", "AM-N", "C4FM"};
  for (std::size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(Yaesu3ReceiveName(codes[i]), names[i]);
  // Case counts: 'A' is a known code, 'a' is not.
  for (char other : {'0', 'a', 'e', 'F', ';', ' '}) EXPECT_EQ(Yaesu3ReceiveName(other), "SSB") << other;
}

TEST(ModeVocabulary, HoldsEveryNameADialectSendsOrReportsAndNothingElse) {
  for (const char* name : {"USB", "SSB", "SSB1", "LSB2", "RTY0", "CW-R", "PKT-R", "AM-S", "DIG", "WFM", "FSK-R",
                           "C4FM", "FT8", "FT4", "PSK-R"})
    EXPECT_TRUE(IsModeName(name)) << name;
  // The match is exact: a trailing blank or lower case is refused, and SSB3 fails although SSB1 is
  // a name.
  for (const char* name : {"", "usb", "USB ", "XYZ", "DATA", "SSB3"}) EXPECT_FALSE(IsModeName(name)) << name;
}

TEST(ModeSideband, TheLoggersSplitLiesAtTenMegahertz) {
  // 9.0 lies between the default boundary of 8 and the loggers' 10, so it gives a different side
  // under each. The 10.0 check shows that this boundary too belongs to the upper side.
  EXPECT_EQ(ResolveSideband("SSB", 9.0), "USB");
  EXPECT_EQ(ResolveSideband("SSB", 9.0, kLoggerUpperSidebandFromMHz), "LSB");
  EXPECT_EQ(ResolveSideband("SSB", 10.0, kLoggerUpperSidebandFromMHz), "USB");
}

}  // namespace
}  // namespace tavro
