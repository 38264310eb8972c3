// Data modes and near forms, per rig kind: what a name sends, what the rig's own report of that
// state reads back as, and what the operator or a network client is told.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "protocols/rig_dialects.h"
#include "riglink/rig_notices.h"
#include "support/fake_port.h"

namespace tavro {
namespace {

using testing::FakePort;
using Bytes = std::vector<std::uint8_t>;

class TracingPacer final : public IPacer {
 public:
  explicit TracingPacer(FakePort& port) : m_port(port) {}
  void After(std::chrono::milliseconds duration, std::function<void()> resume) override {
    m_port.Mark("sleep" + std::to_string(duration.count()));
    resume();
  }
  void Cancel() override {}

 private:
  FakePort& m_port;
};

void RunToEnd(Task task) {
  task.Start({});
  EXPECT_TRUE(task.Done());
}

Bytes Hex(const std::string& text) {
  Bytes bytes;
  unsigned value = 0;
  int used = 0;
  for (std::size_t i = 0; i < text.size(); i += static_cast<std::size_t>(used)) {
    if (std::sscanf(text.c_str() + i, " %2x%n", &value, &used) != 1) break;
    bytes.push_back(static_cast<std::uint8_t>(value));
  }
  return bytes;
}

// A YAESU2 status frame at 14.074 MHz in the mode of status byte 7 and the flag of byte 8.
Bytes Yaesu2Status(std::uint8_t b7, bool flag) {
  Bytes status(16, 0x00);
  const std::uint32_t units = 22518400;  // 14.074 MHz in 0.625 Hz steps
  status[1] = static_cast<std::uint8_t>(units >> 24);
  status[2] = static_cast<std::uint8_t>(units >> 16);
  status[3] = static_cast<std::uint8_t>(units >> 8);
  status[4] = static_cast<std::uint8_t>(units);
  status[7] = b7;
  status[8] = flag ? 0x80 : 0x00;
  return status;
}

struct Case {
  const char* what;
  int kind;
  int dataMode;
  const char* name;      // asked of the rig
  const char* sent;      // what goes on its line (pauses and purges included), empty: nothing
  std::vector<Bytes> replies;  // what the rig then reports of itself, one read each
  const char* readBack;  // the name those reports read as
  const char* notice;    // what the operator is told; empty: nothing
  bool refused;          // a network client's set of this mode is refused while the rig is in use
};

// ICOM rigs at the default addresses with the broadcast box ticked, as the settings' defaults.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases{
      // ICOM with 1A 06, the default: base mode to everyone, the flag to the rig.
      {"data on USB", kKindIcom, kIcomData1A06, "PKT-U", "FE FE 00 6E 01 01 FD FE FE 6E 50 1A 06 01 01 FD",
       {Hex("FE FE 00 6E 01 01 FD"), Hex("FE FE 50 6E 1A 06 01 01 FD")}, "PKT-U", "", false},
      {"data on LSB", kKindIcom, kIcomData1A06, "PKT-L", "FE FE 00 6E 01 00 FD FE FE 6E 50 1A 06 01 01 FD",
       {Hex("FE FE 00 6E 01 00 FD"), Hex("FE FE 50 6E 1A 06 01 01 FD")}, "PKT-L", "", false},
      {"data on FM", kKindIcom, kIcomData1A06, "PKT-FM", "FE FE 00 6E 01 05 FD FE FE 6E 50 1A 06 01 01 FD",
       {Hex("FE FE 00 6E 01 05 FD"), Hex("FE FE 50 6E 1A 06 01 01 FD")}, "PKT-FM", "", false},
      {"plain USB turns the flag off", kKindIcom, kIcomData1A06, "USB",
       "FE FE 00 6E 01 01 FD FE FE 6E 50 1A 06 00 00 FD",
       {Hex("FE FE 00 6E 01 01 FD"), Hex("FE FE 50 6E 1A 06 00 00 FD")}, "USB", "", false},
      {"FT8 leaves the flag alone", kKindIcom, kIcomData1A06, "FT8", "FE FE 00 6E 01 01 FD",
       {Hex("FE FE 00 6E 01 01 FD"), Hex("FE FE 50 6E 1A 06 00 00 FD")}, "USB", "", false},
      {"CW has no data form", kKindIcom, kIcomData1A06, "CW", "FE FE 00 6E 01 03 FD",
       {Hex("FE FE 00 6E 01 03 FD")}, "CW", "", false},
      {"narrow AM goes as AM", kKindIcom, kIcomData1A06, "AM-N", "FE FE 00 6E 01 02 FD FE FE 6E 50 1A 06 00 00 FD",
       {Hex("FE FE 00 6E 01 02 FD"), Hex("FE FE 50 6E 1A 06 00 00 FD")}, "AM",
       "Rig2: ICOM has no code for mode AM-N: sent as AM", false},
      {"narrow FM goes as FM", kKindIcom, kIcomData1A06, "FM-N", "FE FE 00 6E 01 05 FD FE FE 6E 50 1A 06 00 00 FD",
       {Hex("FE FE 00 6E 01 05 FD"), Hex("FE FE 50 6E 1A 06 00 00 FD")}, "FM",
       "Rig2: ICOM has no code for mode FM-N: sent as FM", false},
      {"C4FM has no form", kKindIcom, kIcomData1A06, "C4FM", "", {}, "", "Rig2: ICOM has no code for mode C4FM", true},
      // ICOM with 26: the flag goes with the mode of the selected VFO, and 26 answers carry both.
      {"data on USB through 26", kKindIcom, kIcomData26, "PKT-U",
       "FE FE 00 6E 01 01 FD FE FE 6E 50 26 00 01 01 01 FD",
       {Hex("FE FE 00 6E 01 01 FD"), Hex("FE FE 50 6E 26 00 01 01 01 FD")}, "PKT-U", "", false},
      {"USB through 26", kKindIcom, kIcomData26, "USB2", "FE FE 00 6E 01 01 02 FD FE FE 6E 50 26 00 01 00 02 FD",
       {Hex("FE FE 00 6E 01 01 02 FD"), Hex("FE FE 50 6E 26 00 01 00 02 FD")}, "USB", "", false},
      // ICOM without data modes: the base mode, and one notice that the flag was dropped.
      {"no data modes: base mode", kKindIcom, kIcomDataNone, "PKT-U", "FE FE 00 6E 01 01 FD",
       {Hex("FE FE 00 6E 01 01 FD")}, "USB", "Rig2: ICOM has no data modes: PKT-U sent as USB", false},
      {"no data modes: FM", kKindIcom, kIcomDataNone, "PKT-FM", "FE FE 00 6E 01 05 FD", {Hex("FE FE 00 6E 01 05 FD")},
       "FM", "Rig2: ICOM has no data modes: PKT-FM sent as FM", false},
      // YAESU1: DIG is the 817's sideband data mode, PKT its FM packet.
      {"817 data on USB", kKindYaesu1, kIcomData1A06, "PKT-U", "purge sleep10 0A 00 00 00 07",
       {Hex("01 40 74 00 0A")}, "DIG", "Rig2: YAESU1(817) has no code for mode PKT-U: sent as DIG", false},
      {"817 data on FM", kKindYaesu1, kIcomData1A06, "PKT-FM", "purge sleep10 0C 00 00 00 07",
       {Hex("01 40 74 00 0C")}, "PKT", "Rig2: YAESU1(817) has no code for mode PKT-FM: sent as PKT", false},
      {"817 has no WFM to set", kKindYaesu1, kIcomData1A06, "WFM", "", {}, "", "Rig2: YAESU1(817) has no code for mode WFM",
       true},
      // YAESU2: packet on LSB and FM only.
      {"1000MP packet LSB", kKindYaesu2, kIcomData1A06, "PKT-L", "purge sleep10 00 00 00 0A 0C",
       {Yaesu2Status(6, false)}, "PKT", "", false},
      {"1000MP packet FM", kKindYaesu2, kIcomData1A06, "PKT-FM", "purge sleep10 00 00 00 0B 0C",
       {Yaesu2Status(6, true)}, "PKT-R", "Rig2: YAESU2(1000MKV) has no code for mode PKT-FM: sent as PKT-F", false},
      {"1000MP data on USB is USB", kKindYaesu2, kIcomData1A06, "PKT-U", "purge sleep10 00 00 00 01 0C",
       {Yaesu2Status(1, false)}, "USB", "Rig2: YAESU2(1000MKV) has no code for mode PKT-U: sent as USB", false},
      {"1000MP has no PSK", kKindYaesu2, kIcomData1A06, "PSK", "", {}, "", "Rig2: YAESU2(1000MKV) has no code for mode PSK",
       true},
      // YAESU3 as before, and its own names for what others call otherwise.
      {"FTDX data on USB", kKindYaesu3, kIcomData1A06, "PKT-U", "4D 44 30 43 3B", {Hex("4D 44 30 43 3B")}, "PKT-U", "",
       false},
      {"FTDX data on LSB", kKindYaesu3, kIcomData1A06, "PKT-L", "4D 44 30 38 3B", {Hex("4D 44 30 38 3B")}, "PKT-L", "",
       false},
      {"FTDX data on FM", kKindYaesu3, kIcomData1A06, "PKT-FM", "4D 44 30 41 3B", {Hex("4D 44 30 41 3B")}, "PKT-FM", "",
       false},
      {"FTDX reverse RTTY is its FSK-R", kKindYaesu3, kIcomData1A06, "RTTY-R", "4D 44 30 39 3B", {Hex("4D 44 30 39 3B")},
       "FSK-R", "Rig2: YAESU3(FTDX5K) has no code for mode RTTY-R: sent as FSK-R", false},
      {"FTDX AM sync is AM", kKindYaesu3, kIcomData1A06, "AM-S", "4D 44 30 35 3B", {Hex("4D 44 30 35 3B")}, "AM",
       "Rig2: YAESU3(FTDX5K) has no code for mode AM-S: sent as AM", false},
      {"FTDX has no WFM", kKindYaesu3, kIcomData1A06, "WFM", "", {}, "", "Rig2: YAESU3(FTDX5K) has no code for mode WFM",
       true},
  };
  return cases;
}

class DataModesTest : public ::testing::TestWithParam<Case> {
 protected:
  FakePort port;
  TracingPacer pacer{port};
  IdleRigEnvironment env;
  RigDialects dialects{port, pacer, env};
};

TEST_P(DataModesTest, NameGoesOutReadsBackAndIsToldOrRefused) {
  const Case& c = GetParam();
  // Slot 1 follows and is sent the name; slot 0, a rig of the same kind, is read.
  for (int slot : {0, 1}) {
    RigRow& row = env.rows[static_cast<std::size_t>(slot)];
    row.use = true;
    row.kind = c.kind;
    row.dataMode = c.dataMode;
  }
  env.rows[0].read = true;

  RunToEnd(dialects.SendPort(1, "14.074000", c.name, false, true));
  EXPECT_EQ(port.TraceText(1), c.sent);

  std::string freq, mode, lastMode;
  for (const Bytes& reply : c.replies) {
    port.Feed(0, reply);
    RunToEnd(dialects.ReceivePort(0, freq, mode));
    if (!mode.empty()) lastMode = mode;
  }
  EXPECT_EQ(lastMode, c.readBack);

  RigNotices notices;
  const RigRow& row = env.rows[1];
  notices.Judge(1, row, PlanSend(row, "14.074000", c.name, false, true), c.name);
  EXPECT_EQ(notices.Standing(1).empty() ? std::string() : notices.Standing(1).front().text, std::string(c.notice));
  EXPECT_EQ(ModeFormExists(row, "14.074000", c.name), !c.refused);
}

INSTANTIATE_TEST_SUITE_P(PerKind, DataModesTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name;
                           for (const char* p = info.param.what; *p != '\0'; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

class IcomDataReadTest : public ::testing::Test {
 protected:
  IcomDataReadTest() {
    env.rows[0].use = env.rows[0].read = true;
    env.rows[0].kind = kKindIcom;
  }
  std::string Read(const std::string& bytes) {
    port.Feed(0, Hex(bytes));
    std::string freq, mode;
    RunToEnd(dialects.ReceivePort(0, freq, mode));
    return mode;
  }
  FakePort port;
  TracingPacer pacer{port};
  IdleRigEnvironment env;
  RigDialects dialects{port, pacer, env};
};

TEST_F(IcomDataReadTest, ModeReportOfADataCapableModeAsksForTheFlagOnce) {
  EXPECT_EQ(Read("FE FE 00 6E 01 01 FD"), "USB");
  EXPECT_EQ(port.TraceText(0), "FE FE 6E 50 1A 06 FD");
  port.ClearWritten();
  // The answer joins the mode it belongs to, and is not itself asked about.
  EXPECT_EQ(Read("FE FE 50 6E 1A 06 01 01 FD"), "PKT-U");
  EXPECT_EQ(port.TraceText(0), "");
  // A mode without a data form is not asked about.
  EXPECT_EQ(Read("FE FE 00 6E 01 03 FD"), "CW");
  EXPECT_EQ(port.TraceText(0), "");
}

TEST_F(IcomDataReadTest, TheLastKnownFlagStandsUntilTheAnswerSaysOtherwise) {
  Read("FE FE 00 6E 01 01 FD");
  Read("FE FE 50 6E 1A 06 01 01 FD");
  // The rig goes from USB-D to LSB-D on a band change: no USB/LSB flicker in between.
  EXPECT_EQ(Read("FE FE 00 6E 01 00 FD"), "PKT-L");
  EXPECT_EQ(Read("FE FE 50 6E 1A 06 00 00 FD"), "LSB");
}

TEST_F(IcomDataReadTest, AnotherControllerSettingTheFlagIsTakenAndAFlagBeforeAnyModeIsHeld) {
  EXPECT_EQ(Read("FE FE 50 6E 1A 06 01 01 FD"), "");  // no mode known yet to join it to
  EXPECT_EQ(Read("FE FE 6E E1 06 05 FD"), "PKT-FM");  // another controller sets FM
  EXPECT_EQ(Read("FE FE 6E E1 1A 06 00 00 FD"), "FM");
  EXPECT_EQ(Read("FE FE 6E E1 1A 06 FD"), "");        // its read of the flag carries none
  EXPECT_EQ(Read("FE FE 50 6E 1A 05 00 01 FD"), "");   // another setting of the same group
}

TEST_F(IcomDataReadTest, WithTwentySixTheRigIsAskedForItsModeAndItsAnswerCarriesTheFlag) {
  env.rows[0].dataMode = kIcomData26;
  EXPECT_EQ(Read("FE FE 00 6E 01 05 FD"), "FM");
  EXPECT_EQ(port.TraceText(0), "FE FE 6E 50 26 00 FD");
  port.ClearWritten();
  EXPECT_EQ(Read("FE FE 50 6E 26 00 05 01 01 FD"), "PKT-FM");
  EXPECT_EQ(port.TraceText(0), "");
}

TEST_F(IcomDataReadTest, WithoutDataModesNothingIsAskedAndReportsReadAsTheyStand) {
  env.rows[0].dataMode = kIcomDataNone;
  EXPECT_EQ(Read("FE FE 00 6E 01 01 FD"), "USB");
  EXPECT_EQ(Read("FE FE 50 6E 1A 06 01 01 FD"), "");
  EXPECT_EQ(Read("FE FE 50 6E 26 00 01 01 01 FD"), "PKT-U");  // a 26 answer says it all
  EXPECT_EQ(port.TraceText(0), "");
}

}  // namespace
}  // namespace tavro
