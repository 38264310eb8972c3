#include "loggers/rigctl_protocol.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "loggers/password_digest.h"
#include "loggers/rigctl_readback.h"
#include "protocols/rigctl_modes.h"
#include "support/recording_rigctl_link.h"

namespace tavro::rigctl {
namespace {

using FakeLink = testing::RecordingRigctlLink;

class RigctlProtocol : public ::testing::Test {
 protected:
  RigctlProtocol() {
    // An ICOM rig and a YAESU3 rig with nine digits in use, a YAESU1 rig that is not.
    rows[0].use = true;
    rows[0].kind = kKindIcom;
    rows[1].use = true;
    rows[1].kind = kKindYaesu3;
    rows[1].digits = "9";
    rows[2].use = false;
    rows[2].kind = kKindYaesu1;
  }
  std::string Answer(std::string_view line) { return AnswerLine(line, SessionLinks{link, rows}, state); }

  FakeLink link;
  std::array<RigRow, kRigCount> rows{};
  SessionState state;
};

struct LineCase {
  const char* line;
  const char* answer;
};

TEST_F(RigctlProtocol, AnswersEveryServedCommandInPlainAndExtendedForm) {
  const LineCase cases[] = {
      {"f", "14074000\n"},
      {"\\get_freq", "14074000\n"},
      {"+f", "get_freq:\nFrequency: 14074000\nRPRT 0\n"},
      {"+\\get_freq", "get_freq:\nFrequency: 14074000\nRPRT 0\n"},
      {";f", "get_freq:;Frequency: 14074000;RPRT 0\n"},
      {"  f \r", "14074000\n"},
      {"m", "USB\n0\n"},
      {"+m", "get_mode:\nMode: USB\nPassband: 0\nRPRT 0\n"},
      {"|m", "get_mode:|Mode: USB|Passband: 0|RPRT 0\n"},
      {"v", "VFOA\n"},
      {"+v", "get_vfo:\nVFO: VFOA\nRPRT 0\n"},
      {"V VFOA", "RPRT 0\n"},
      {"+V VFOA", "set_vfo: VFOA\nRPRT 0\n"},
      {"\\set_vfo currVFO", "RPRT 0\n"},
      // Hamlib's client selects the second VFO to restore the one it had: every name is the one VFO.
      {"V VFOB", "RPRT 0\n"},
      {"V Main", "RPRT 0\n"},
      {"V Sub", "RPRT 0\n"},
      {"V VFOC", "RPRT -1\n"},
      {"V vfoa", "RPRT -1\n"},
      {"s", "0\nVFOA\n"},
      {"+s", "get_split_vfo:\nSplit: 0\nTX VFO: VFOA\nRPRT 0\n"},
      {"S 0 VFOA", "RPRT 0\n"},
      {"S 0 Sub", "RPRT 0\n"},
      {"S 0 currVFO", "RPRT 0\n"},
      {"S 0 VFOC", "RPRT -1\n"},
      {"S 0", "RPRT -1\n"},
      {"+S 0 VFOB", "set_split_vfo: 0 VFOB\nRPRT 0\n"},
      {"S 1 VFOB", "RPRT -11\n"},
      {"S on VFOB", "RPRT -1\n"},
      {"t", "0\n"},
      {"+t", "get_ptt:\nPTT: 0\nRPRT 0\n"},
      {"T 1", "RPRT -11\n"},
      {"+T 1", "set_ptt: 1\nRPRT -11\n"},
      {"\\set_ptt 0", "RPRT -11\n"},
      {"T", "RPRT -1\n"},
      {"\\get_powerstat", "1\n"},
      {"+\\get_powerstat", "get_powerstat:\nPower Status: 1\nRPRT 0\n"},
      {";\\get_powerstat", "get_powerstat:;Power Status: 1\nRPRT 0\n"},
      {"\\chk_vfo", "0\n"},
      {"+\\chk_vfo", "ChkVFO: 0\n"},
      {";\\chk_vfo", "ChkVFO: 0\n\n"},
      {"\\get_lock_mode", "0\nRPRT 0\n"},  // Hamlib's server reports after the value here
      {"q", "RPRT 0\n"},
      {"+q", "RPRT 0\n"},
      {"f VFOA", "RPRT -1\n"},
      {"+f VFOA", "get_freq: VFOA\nRPRT -1\n"},
      // A tab separates words like a blank; it is no control byte that spoils the line.
      {"\tf\t", "14074000\n"},
      {"+V\tVFOA", "set_vfo: VFOA\nRPRT 0\n"},
      {"S\t0\t\tVFOA", "RPRT 0\n"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.line);
    state = {};
    EXPECT_EQ(Answer(c.line), c.answer);
  }
  EXPECT_TRUE(link.freqRequests.empty());
  EXPECT_TRUE(link.modeRequests.empty());
}

TEST_F(RigctlProtocol, AnswersWhatItDoesNotServeWithAnErrorNeverWithSilence) {
  const LineCase cases[] = {
      {"l RFPOWER", "RPRT -11\n"},
      {"+l RFPOWER", "get_level: RFPOWER\nRPRT -11\n"},
      {"\\get_rig_info", "RPRT -11\n"},
      {"+\\set_powerstat 0", "set_powerstat: 0\nRPRT -11\n"},
      {"\\halt", "RPRT -11\n"},
      {"\\no_such_command 1 2", "RPRT -11\n"},
      {"W", "RPRT -11\n"},
      {"9", "RPRT -11\n"},
      {"quit", "RPRT -11\n"},
      {"+", "RPRT -8\n"},
      {"f\x01", "RPRT -8\n"},
      {"\xc3\xa9", "RPRT -8\n"},
      {"", ""},
      {"   ", ""},
      {"# a comment", ""},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Answer(c.line), c.answer);
  }
  EXPECT_FALSE(state.quit);
}

TEST_F(RigctlProtocol, ReportsTheLinkFrequencyInWholeHertz) {
  const std::pair<const char*, const char*> cases[] = {
      {"    7.000000", "7000000\n"},  // the panel's display before any fan-out
      {"144.100000", "144100000\n"},
      {"0.475000", "475000\n"},
      {"1296.000000", "1296000000\n"},
      {"", "0\n"},
  };
  for (const auto& [text, answer] : cases) {
    SCOPED_TRACE(text);
    link.freq = text;
    EXPECT_EQ(Answer("f"), answer);
  }
}

TEST_F(RigctlProtocol, ReportsLinkModesByHamlibNames) {
  struct Case {
    const char* mode;
    const char* freq;
    const char* hamlib;
  };
  const Case cases[] = {
      {"CW-R", "7.000000", "CWR"},    {"RTTY-R", "7.000000", "RTTYR"}, {"SSB", "7.999990", "LSB"},
      {"SSB", "8.000000", "USB"},     {"SSB1", "14.074000", "USB"},    {"USB2", "7.000000", "USB"},
      {"FT8", "7.074000", "PKTUSB"},  {"PKT-U", "7.0", "PKTUSB"},      {"PKT-L", "7.0", "PKTLSB"},
      {"FSK", "7.0", "RTTY"},         {"PKT-FM", "29.0", "PKTFM"},     {"AM-N", "7.0", "AMN"},
      {"C4FM", "145.0", "C4FM"},
      // A mode is always answered: without a known one, the sideband of the frequency.
      {"", "7.0", "LSB"},             {"usb", "14.0", "USB"},          {"", "", "LSB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    link.mode = c.mode;
    link.freq = c.freq;
    EXPECT_EQ(Answer("m"), std::string(c.hamlib) + "\n0\n");
  }
}

TEST_F(RigctlProtocol, SetFrequencyAsksForTheNearestTenHertz) {
  const std::pair<const char*, std::int64_t> cases[] = {
      {"F 7074000", 707400},           {"F 7074000.000000", 707400}, {"F 7.074e6", 707400},
      {"F 7074005", 707401},           {"F 7074004.9", 707400},      {"\\set_freq 14074000", 1407400},
      {"F +3573000", 357300},          {"F 0", 0},                   {"F 999999990", 99999999},
      {"F\t7074000", 707400},
  };
  for (const auto& [line, expected] : cases) {
    SCOPED_TRACE(line);
    link.freqRequests.clear();
    EXPECT_EQ(Answer(line), "RPRT 0\n");
    EXPECT_EQ(link.freqRequests, std::vector<std::int64_t>{expected});
  }
  EXPECT_EQ(Answer("+F 14074000"), "set_freq: 14074000\nRPRT 0\n");
}

TEST_F(RigctlProtocol, RefusesAFrequencyThatNoRigOrThePanelCanTakeAndAsksForNothing) {
  const char* refused[] = {
      "F -5",           "F -0.5e1",   "F abc", "F 7074000abc", "F nan", "F inf", "F", "F 7074000 VFOA",
      "F 1000000000",   // the YAESU3 field has nine digits
      "F 20000000010",  // beyond the panel's 20 GHz
  };
  for (const char* line : refused) {
    SCOPED_TRACE(line);
    EXPECT_EQ(Answer(line), "RPRT -1\n");
  }
  EXPECT_EQ(Answer("+F abc"), "set_freq: abc\nRPRT -1\n");
  EXPECT_TRUE(link.freqRequests.empty());
}

TEST_F(RigctlProtocol, TakesTwentyGigahertzItselfAndNothingAbove) {
  for (RigRow& row : rows) row.use = false;  // only the panel's own range is left
  EXPECT_EQ(Answer("F 20000000000"), "RPRT 0\n");
  EXPECT_EQ(Answer("F 20000000004"), "RPRT 0\n");  // the nearest 10 Hz is still 20 GHz
  EXPECT_EQ(Answer("F 20000000005"), "RPRT -1\n");
  EXPECT_EQ(link.freqRequests, (std::vector<std::int64_t>{2'000'000'000, 2'000'000'000}));
}

TEST_F(RigctlProtocol, ReportsNoFrequencyForALinkTextBeyondTheRange) {
  // A text no rig holds must not overflow the whole-hertz answer.
  for (const char* text : {"1e300", "20000.000010", "-7.0", "nan"}) {
    SCOPED_TRACE(text);
    link.freq = text;
    EXPECT_EQ(Answer("f"), "0\n");
  }
  link.freq = "20000.000000";
  EXPECT_EQ(Answer("f"), "20000000000\n");
}

TEST_F(RigctlProtocol, JudgesTheFrequencyFieldOfEveryRigInUseAfterItsOffset) {
  rows[1].use = false;  // without the YAESU3 rig, the ICOM field (under 10 GHz) is the limit
  EXPECT_EQ(Answer("F 1000000000"), "RPRT 0\n");
  EXPECT_EQ(Answer("F 9999999990"), "RPRT 0\n");
  EXPECT_EQ(Answer("F 10000000000"), "RPRT -1\n");
  // A transverter offset of 116 MHz: 100 MHz would put the ICOM dial below zero.
  rows[0].offsetOn = true;
  rows[0].offsetMHz = "116";
  EXPECT_EQ(Answer("F 100000000"), "RPRT -1\n");
  EXPECT_EQ(Answer("F 144100000"), "RPRT 0\n");
  EXPECT_EQ(link.freqRequests, (std::vector<std::int64_t>{100000000, 999999999, 14410000}));
}

TEST_F(RigctlProtocol, SetModeAsksForTheLinkModeOfAHamlibMode) {
  const std::pair<const char*, const char*> cases[] = {
      {"M CW 500", "CW"},           {"M CWR 0", "CW-R"},       {"M CW-R 0", "CW-R"},
      {"M RTTYR 0", "RTTY-R"},      {"M RTTY 0", "RTTY"},      {"M PKTUSB -1", "PKT-U"},
      {"M USB-D 0", "PKT-U"},       {"M PKTLSB 0", "PKT-L"},   {"M FM-D 0", "PKT-FM"},
      {"M USB", "USB"},             {"\\set_mode LSB 2400", "LSB"}, {"M AMS 0", "AM-S"},
      {"M\tCW\t500", "CW"},
  };
  for (const auto& [line, expected] : cases) {
    SCOPED_TRACE(line);
    link.modeRequests.clear();
    EXPECT_EQ(Answer(line), "RPRT 0\n");
    EXPECT_EQ(link.modeRequests, std::vector<std::string>{expected});
  }
  EXPECT_EQ(Answer("+M CW 500"), "set_mode: CW 500\nRPRT 0\n");
  link.modeRequests.clear();
  for (const char* line : {"M FOO 0", "M usb 0", "M CW abc", "M", "M CW 500 1", "M ? 0"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(Answer(line), "RPRT -1\n");
  }
  EXPECT_TRUE(link.modeRequests.empty());
}

// The ICOM rig and the YAESU3 rig are in use; the YAESU1 rig, which lacks RTTY and PSK, is not.
TEST_F(RigctlProtocol, RefusesAModeThatARigInUseHasNoFormOfAndChangesNothing) {
  // Through the read-back a server puts in front of the link, so `m` shows what a set left.
  RigctlReadback readback(link);
  const auto answer = [&](std::string_view line) { return AnswerLine(line, SessionLinks{readback, rows}, state); };
  for (const char* line : {"M C4FM 0", "M WFM 0", "M PSK 0", "M PSKR -1", "+M WFM 0"}) {
    SCOPED_TRACE(line);
    EXPECT_THAT(answer(line), ::testing::EndsWith("RPRT -11\n"));
    EXPECT_EQ(answer("m"), "USB\n0\n");
  }
  EXPECT_TRUE(link.modeRequests.empty());
  EXPECT_EQ(answer("M PKTUSB -1"), "RPRT 0\n");
  EXPECT_EQ(answer("M WFM 0"), "RPRT -11\n");
  EXPECT_EQ(answer("m"), "PKTUSB\n0\n");
  // Near forms are forms: the ICOM rig takes narrow AM as AM, the YAESU3 rig AM sync as AM.
  for (const char* line : {"M AMN 0", "M FMN 0", "M AMS 0", "M PKTFM 0", "M RTTY 0"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(Answer(line), "RPRT 0\n");
  }
  rows[1].use = false;  // the YAESU3 rig leaves: the ICOM rig has WFM
  EXPECT_EQ(Answer("M WFM 0"), "RPRT 0\n");
  EXPECT_EQ(Answer("M C4FM 0"), "RPRT -11\n");
  rows[0].use = false;  // no rig in use: the panel takes any mode
  EXPECT_EQ(Answer("M C4FM 0"), "RPRT 0\n");
}

TEST(RigctlModes, EveryModeAClientCanSetIsReportedBackAsTheSameHamlibMode) {
  for (const char* hamlib : {"LSB", "USB", "CW", "CWR", "AM", "AMS", "AMN", "FM", "FMN", "WFM", "RTTY",
                             "RTTYR", "PSK", "PSKR", "PKTUSB", "PKTLSB", "PKTFM", "C4FM"}) {
    SCOPED_TRACE(hamlib);
    const auto linkMode = LinkModeFor(hamlib);
    ASSERT_TRUE(linkMode.has_value());
    EXPECT_EQ(HamlibModeFor(*linkMode, 14.0), hamlib);
  }
  EXPECT_NE(SettableModeBits() & (1ull << 11), 0u);  // PKTUSB
  EXPECT_EQ(SettableModeBits() & (1ull << 15), 0u);  // FAX
}

// Hamlib's server sends the key=value part and its "done" whether or not the client checked the
// VFO mode first; a client that reads to "done" would otherwise wait for ever.
TEST_F(RigctlProtocol, DumpsCapabilitiesInTheLongFormWithOrWithoutAVfoCheck) {
  const std::string numbers =
      "1\n2\n0\n"
      "0.000000 20000000000.000000 0x2e0201fff -1 -1 0x1 0x0\n0 0 0 0 0 0 0\n"
      "0.000000 20000000000.000000 0x2e0201fff -1 -1 0x1 0x0\n0 0 0 0 0 0 0\n"
      "0x2e0201fff 10\n0 0\n"
      "0 0\n"
      "0\n0\n0\n0\n\n\n"
      "0x0\n0x0\n0x0\n0x0\n0x0\n0x0\n";
  const std::string longForm = numbers +
                               "vfo_ops=0x0\nptt_type=0x1\ntargetable_vfo=0x0\n"
                               "has_set_vfo=1\nhas_get_vfo=1\nhas_set_freq=1\nhas_get_freq=1\n"
                               "has_set_conf=0\nhas_get_conf=0\nhas_power2mW=0\nhas_mW2power=0\n"
                               "timeout=1000\nrig_model=2\nrigctld_version=TAVRO v1.03\ndone\n";
  EXPECT_EQ(Answer("\\dump_state"), longForm);
  EXPECT_EQ(Answer("+\\dump_state"), "dump_state:\n" + longForm + "RPRT 0\n");
  EXPECT_EQ(Answer("\\chk_vfo"), "0\n");
  EXPECT_EQ(Answer("\\dump_state"), longForm);
}

class RigctlSession : public RigctlProtocol {
 protected:
  Session session{SessionLinks{link, rows}};
};

TEST_F(RigctlSession, AnswersEachLineAsItCompletesAcrossReads) {
  EXPECT_EQ(session.Receive("f"), "");
  EXPECT_FALSE(session.HasSpoken());
  EXPECT_EQ(session.Receive("\nm\r\nv\n\\chk"), "14074000\nUSB\n0\nVFOA\n");
  EXPECT_TRUE(session.HasSpoken());
  EXPECT_EQ(session.Receive("_vfo\n"), "0\n");
}

TEST_F(RigctlSession, RefusesAnOverlongLineOnceAndServesTheNextOne) {
  // 1024 bytes are still a line.
  EXPECT_EQ(session.Receive("f" + std::string(1023, ' ') + "\n"), "14074000\n");
  // 1025 are not, however they arrive.
  EXPECT_EQ(session.Receive(std::string(700, 'F')), "");
  EXPECT_EQ(session.Receive(std::string(325, 'F')), "RPRT -8\n");
  EXPECT_EQ(session.Receive(std::string(100000, 'F')), "");
  EXPECT_EQ(session.Receive("\nf\n"), "14074000\n");
  EXPECT_TRUE(link.freqRequests.empty());
}

TEST_F(RigctlSession, RefusesBinaryLinesAndKeepsServing) {
  EXPECT_EQ(session.Receive(std::string("\0\x01\xff\n", 4)), "RPRT -8\n");
  EXPECT_EQ(session.Receive(std::string("F 7074000\0\n", 11)), "RPRT -8\n");
  EXPECT_EQ(session.Receive("f\n"), "14074000\n");
  EXPECT_TRUE(link.freqRequests.empty());
}

// Hamlib's client sends the MD5 of the secret in hexadecimal, as rigctld -A expects it.
TEST(RigctlPassword, DigestIsTheMd5OfTheSecretInHex) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"secret", "5ebe2294ecd0e0f08eab7690d2a6ee69"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [text, digest] : vectors) EXPECT_EQ(PasswordDigest(text), digest) << text;
}

TEST_F(RigctlProtocol, WithAPasswordOnlyTheHandshakeIsServedUntilTheClientSendsIt) {
  Session session{SessionLinks{link, rows, PasswordDigest("secret")}};
  EXPECT_EQ(session.Receive("f\nF 7074000\nm\n"), "RPRT -19\nRPRT -19\nRPRT -19\n");
  EXPECT_TRUE(link.freqRequests.empty());
  EXPECT_EQ(session.Receive("\\chk_vfo\n"), "0\n");
  EXPECT_EQ(session.Receive("\\dump_state\n").substr(0, 6), "1\n2\n0\n");
  EXPECT_EQ(session.Receive("\\password secret\n"), "RPRT -1\n");  // the secret itself is not its digest
  EXPECT_EQ(session.Receive("\\password 5ebe2294ecd0e0f08eab7690d2a6ee6\n"), "RPRT -1\n");
  EXPECT_EQ(session.Receive("f\n"), "RPRT -19\n");
  EXPECT_EQ(session.Receive("\\password 5ebe2294ecd0e0f08eab7690d2a6ee69\n"), "RPRT 0\n");
  EXPECT_EQ(session.Receive("f\nF 7074000\n"), "14074000\nRPRT 0\n");
  EXPECT_EQ(link.freqRequests.size(), 1u);

  // Without a password every client is served, and the command is taken as done.
  Session open{SessionLinks{link, rows}};
  EXPECT_EQ(open.Receive("\\password anything\nf\n"), "RPRT 0\n14074000\n");
}

TEST_F(RigctlSession, ReadsNothingAfterQuit) {
  EXPECT_EQ(session.Receive("f\nq\nF 7074000\n"), "14074000\nRPRT 0\n");
  EXPECT_TRUE(session.QuitRequested());
  EXPECT_EQ(session.Receive("f\n"), "");
  EXPECT_TRUE(link.freqRequests.empty());
}

}  // namespace
}  // namespace tavro::rigctl
