#include "loggers/cat_port_protocol.h"
#include "support/recording_rigctl_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavro::catport {
namespace {

using FakeLink = testing::RecordingRigctlLink;

class CatPortSession : public ::testing::Test {
 protected:
  CatPortSession() {
    // An ICOM rig and a YAESU3 rig whose field holds nine digits (up to 999.999999 MHz).
    rows[0].use = true;
    rows[0].kind = kKindIcom;
    rows[1].use = true;
    rows[1].kind = kKindYaesu3;
    rows[1].digits = "9";
  }

  FakeLink link;
  std::array<RigRow, kRigCount> rows{};
  Session session{rigctl::SessionLinks{link, rows}};
};

struct Exchange {
  const char* sent;
  const char* answer;
};

// What a logger reads of a TS-2000 and what the bridge answers, at 14.074 MHz USB.
TEST_F(CatPortSession, AnswersTheReadsOfATs2000FromTheBridgesState) {
  const Exchange cases[] = {
      {"FA;", "FA00014074000;"},
      {"FB;", "FB00014074000;"},  // the one VFO, under the name it was asked by
      {"fa;", "FA00014074000;"},
      {"MD;", "MD2;"},
      {"IF;", "IF00014074000     +000000000020000000;"},
      {"ID;", "ID019;"},
      {"PS;", "PS1;"},
      {"AI;", "AI0;"},
      {"FR;", "FR0;"},
      {"FT;", "FT0;"},
      {"SP;", "SP0;"},
      // Keying is refused, as the network server refuses it, and so is what this radio lacks.
      {"TX;", "?;"},
      {"TX0;", "?;"},
      {"RX;", "?;"},
      {"KS;", "?;"},
      {"EX0120000;", "?;"},
      {"IF1;", "?;"},
      {"\x01\x02;", "?;"},
      // Several commands in one piece, with the line ends some programs add.
      {"FA;MD;\r\nID;", "FA00014074000;MD2;ID019;"},
  };
  for (const Exchange& c : cases) {
    SCOPED_TRACE(c.sent);
    EXPECT_EQ(session.Receive(c.sent), c.answer);
  }
  EXPECT_TRUE(link.freqRequests.empty());
  EXPECT_TRUE(link.modeRequests.empty());
}

TEST_F(CatPortSession, StatusHasTheTs2000sLengthAndCarriesFrequencyAndMode) {
  link.freq = "7.003500";
  link.mode = "CW";
  const std::string status = session.Receive("IF;");
  ASSERT_EQ(status.size(), 38u);
  const auto decoded = kenwood::DecodeStatus(std::string_view(status).substr(2, 35));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->hz, 7'003'500u);
  EXPECT_EQ(decoded->mode, '3');
  EXPECT_FALSE(decoded->transmitting);
}

// The bridge's modes as a TS-2000 shows them: it has no data flag, so a data mode shows as its
// base mode, and before any mode is known the sideband of the frequency.
TEST_F(CatPortSession, ModesAReceiverWithoutDataFlagCanShow) {
  const struct {
    const char* freq;
    const char* mode;
    const char* answer;
  } cases[] = {
      {"14.074000", "PKT-U", "MD2;"}, {"7.074000", "PKT-L", "MD1;"}, {"29.600000", "PKT-FM", "MD4;"},
      {"7.100000", "LSB", "MD1;"},    {"7.030000", "CW-R", "MD7;"},  {"14.080000", "RTTY", "MD6;"},
      {"14.080000", "RTTY-R", "MD9;"}, {"7.100000", "", "MD1;"},      {"14.200000", "", "MD2;"},
      {"14.200000", "SSB", "MD2;"},   {"3.600000", "SSB", "MD1;"},   {"0.000000", "", "MD1;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.freq) + " " + c.mode);
    link.freq = c.freq;
    link.mode = c.mode;
    EXPECT_EQ(session.Receive("MD;"), c.answer);
  }
}

// A set reaches the bridge as a network client's does; what no rig in use can take is refused
// and asks for nothing. A set the radio takes has no answer.
TEST_F(CatPortSession, SetsAskTheBridgeOrAreRefused) {
  const struct {
    const char* sent;
    const char* answer;
    std::vector<std::int64_t> freqs;
    std::vector<std::string> modes;
  } cases[] = {
      {"FA00007074000;", "", {707400}, {}},
      {"FB00021074010;", "", {2107401}, {}},
      {"FA00007074005;", "?;", {}, {}},   // between two of the bridge's 10 Hz steps
      {"FA01000000000;", "?;", {}, {}},   // beyond what the YAESU3 rig's nine digits hold
      {"FA99999999999;", "?;", {}, {}},   // beyond the panel
      {"FA7074000;", "?;", {}, {}},       // not eleven digits
      {"FA0000707400x;", "?;", {}, {}},
      {"MD3;", "", {}, {"CW"}},
      {"MD7;", "", {}, {"CW-R"}},
      {"MD6;", "", {}, {"RTTY"}},
      {"MD9;", "", {}, {"RTTY-R"}},
      {"MD8;", "?;", {}, {}},
      {"MD0;", "?;", {}, {}},
      {"MD12;", "?;", {}, {}},
      {"PS1;", "", {}, {}},
      {"PS0;", "?;", {}, {}},  // the bridge does not switch the rigs off
      {"FR1;", "", {}, {}},
      {"FT1;", "?;", {}, {}},  // no split: one VFO
      {"SP1;", "?;", {}, {}},
      {"AI5;", "?;", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sent);
    link.freqRequests.clear();
    link.modeRequests.clear();
    EXPECT_EQ(session.Receive(c.sent), c.answer);
    EXPECT_EQ(link.freqRequests, c.freqs);
    EXPECT_EQ(link.modeRequests, c.modes);
  }
}

TEST_F(CatPortSession, CommandsSplitAcrossReadsAreAnsweredOnceWhole) {
  EXPECT_EQ(session.Receive("F"), "");
  EXPECT_EQ(session.Receive("A"), "");
  EXPECT_EQ(session.Receive(";M"), "FA00014074000;");
  EXPECT_EQ(session.Receive("D;"), "MD2;");
}

// A program that sends without ever ending a command costs a fixed buffer: the noise is dropped
// up to its end, and the next command is answered.
TEST_F(CatPortSession, AFloodWithoutTerminatorIsDroppedAndTheSessionGoesOn) {
  EXPECT_EQ(session.Receive(std::string(100'000, 'A')), "");
  EXPECT_EQ(session.Receive(";"), "");
  EXPECT_EQ(session.Receive("FA;"), "FA00014074000;");
}

// With auto-information on, the program hears of each change once, as a TS-2000 tells it: AI2
// (and AI3) in the form of the answers, AI1 as the whole status. Its own sets are not echoed.
TEST_F(CatPortSession, AutoInformationReportsEachChangeOnce) {
  EXPECT_EQ(session.Changes(), "");  // off: nothing, whatever moves
  link.freq = "14.075000";
  EXPECT_EQ(session.Changes(), "");

  EXPECT_EQ(session.Receive("AI2;"), "");
  EXPECT_EQ(session.Receive("AI;"), "AI2;");
  EXPECT_EQ(session.Changes(), "");  // it starts from the state it was in
  link.freq = "14.076000";
  EXPECT_EQ(session.Changes(), "FA00014076000;");
  EXPECT_EQ(session.Changes(), "");
  link.mode = "CW";
  EXPECT_EQ(session.Changes(), "MD3;");
  link.freq = "7.030000";
  link.mode = "LSB";
  EXPECT_EQ(session.Changes(), "FA00007030000;MD1;");

  // Its own set, relayed and read back, is no news to it.
  EXPECT_EQ(session.Receive("FA00007031000;MD3;"), "");
  link.freq = "7.031000";
  link.mode = "CW";
  EXPECT_EQ(session.Changes(), "");

  EXPECT_EQ(session.Receive("AI1;"), "");
  link.freq = "7.032000";
  const std::string status = session.Changes();
  ASSERT_EQ(status.size(), 38u);
  EXPECT_EQ(status.substr(0, 13), "IF00007032000");

  EXPECT_EQ(session.Receive("AI0;"), "");
  link.freq = "7.033000";
  EXPECT_EQ(session.Changes(), "");
}

}  // namespace
}  // namespace tavro::catport
