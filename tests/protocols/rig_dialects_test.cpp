/*
 * Runs the receive and send tasks of RigDialects against a fake port and compares decoded readings
 * and written bytes with worked expectations for ICOM, YAESU1, YAESU2, YAESU3 and KENWOOD rigs.
 * Bytes fed to the port pass through ReceivePort into a frequency and a mode text; SendPort goes
 * the other way and leaves bytes, purges and pauses in the port's trace. Partial frames, poll
 * counters and the last known state live in the RigDialects object between calls, so the order of
 * Receive, Send and feeding within a test is part of what is tested. The last section checks
 * PlanSend, which works on a rig row without a port.
 */
#include "protocols/rig_dialects.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "protocols/kenwood.h"
#include "support/fake_port.h"

namespace tavro {
namespace {

using testing::FakePort;
using Bytes = std::vector<std::uint8_t>;

// Puts every pause into the port's trace, so a test sees it between the bytes, and goes on at
// once, so a dialect's task runs to its end inside the call that starts it.
class TracingPacer final : public IPacer {
 public:
  explicit TracingPacer(FakePort& port) : m_port(port) {}
  void After(std::chrono::milliseconds duration, std::function<void()> resume) override {
    // Must come before resume, which runs the rest of the task: the other way round, the pause
    // would appear in the trace after the bytes that follow it.
    m_port.Mark("sleep" + std::to_string(duration.count()));
    resume();
  }
  // Nothing can be waiting here, because After has already resumed the task when it returns.
  void Cancel() override {}

 private:
  // Held by reference, so the port must outlive the pacer; the tests declare the port first.
  FakePort& m_port;
};

// Runs a dialect's task; with the tracing pacer it has ended when this returns.
void RunToEnd(Task task) {
  task.Start({});
  // The task is a by-value parameter and is destroyed on return, so one still waiting would be cut
  // off. This check turns that into a visible failure.
  EXPECT_TRUE(task.Done());
}

// What one receive call reports. The frequency is in MHz with six decimals, and an empty text
// means that the call brought no news of that part.
struct Reading {
  std::string freq;
  std::string mode;
  bool operator==(const Reading&) const = default;
};
// Lets the test framework print both texts when a comparison fails; without it the object would be
// shown as raw bytes.
std::ostream& operator<<(std::ostream& os, const Reading& r) {
  return os << "{freq \"" << r.freq << "\", mode \"" << r.mode << "\"}";
}

class RigDialectsTest : public ::testing::Test {
 protected:
  // Slot 0 is the read rig of the given kind; slot 1 a rig in use that is not read.
  void UseReadRig(int kind) {
    // Address, digit count, offset and the other settings keep the environment's defaults, and
    // tests that need others set them afterwards. Nothing here clears fields that an earlier call
    // set.
    env.rows[0].use = true;
    env.rows[0].read = true;
    env.rows[0].kind = kind;
    env.rows[1].use = true;
    env.rows[1].kind = kind;
  }
  Reading Receive(int slot = 0) {
    // The preset text shows that ReceivePort overwrites both strings even when it decodes nothing.
    // An output left untouched would come back as "stale" and fail the comparison.
    Reading r{"stale", "stale"};
    RunToEnd(dialects.ReceivePort(slot, r.freq, r.mode));
    return r;
  }
  // Frequency and mode are both given as the full wanted state, and the two flags say which of
  // them changed. The dialects treat an unchanged mode differently: YAESU1 sends it along with a
  // frequency change, while ICOM and YAESU3 leave it out.
  void Send(int slot, const std::string& freq, const std::string& mode, bool freqChanged, bool modeChanged) {
    RunToEnd(dialects.SendPort(slot, freq, mode, freqChanged, modeChanged));
  }

  // The members below hold references to the ones above, so the order of declaration matters: they
  // are built from the top down and destroyed in reverse.
  FakePort port;
  TracingPacer clock{port};
  IdleRigEnvironment env;
  RigDialects dialects{port, clock, env};
};

// --- ICOM receive ---

struct IcomStream {
  const char* what;
  Bytes bytes;
  Reading expected;
};

// A frame is FE FE, the receiver's address, the sender's address, a command, data, then FD. With
// the default row the rig is 6E, this side is 50, and 00 addresses everyone. Frequencies are two
// decimal digits per byte, lowest pair first: 00 40 07 14 00 reads backwards as 0014074000 Hz,
// which is 14.074000 MHz. Whether a frame counts depends on both addresses: a command to 6E from
// E1 is news, the same command from 50 is an echo, and an answer sent to E1 is ignored.
const IcomStream kIcomStreams[] = {
    {"frequency broadcast", {0xFE, 0xFE, 0x00, 0x6E, 0x00, 0x00, 0x40, 0x07, 0x14, 0x00, 0xFD}, {"14.074000", ""}},
    {"mode broadcast, filter byte ignored", {0xFE, 0xFE, 0x00, 0x6E, 0x01, 0x03, 0x02, 0xFD}, {"", "CW"}},
    {"mode broadcast of nine bytes", {0xFE, 0xFE, 0x00, 0x6E, 0x01, 0x03, 0x02, 0x00, 0xFD}, {"", ""}},
    {"frequency broadcast of ten bytes", {0xFE, 0xFE, 0x00, 0x6E, 0x00, 0x00, 0x40, 0x07, 0x14, 0xFD}, {"", ""}},
    {"another controller sets the frequency",
     {0xFE, 0xFE, 0x6E, 0xE1, 0x05, 0x00, 0x00, 0x10, 0x07, 0x00, 0xFD}, {"7.100000", ""}},
    {"another controller sets the mode", {0xFE, 0xFE, 0x6E, 0xE1, 0x06, 0x05, 0xFD}, {"", "FM"}},
    {"our own command echoed", {0xFE, 0xFE, 0x6E, 0x50, 0x00, 0x00, 0x40, 0x07, 0x14, 0x00, 0xFD}, {"", ""}},
    {"the rig's OK", {0xFE, 0xFE, 0x50, 0x6E, 0xFB, 0xFD}, {"", ""}},
    {"traffic between other devices", {0xFE, 0xFE, 0x00, 0x94, 0x00, 0x00, 0x40, 0x07, 0x14, 0x00, 0xFD}, {"", ""}},
    {"the rig answers our frequency read", {0xFE, 0xFE, 0x50, 0x6E, 0x03, 0x00, 0x40, 0x07, 0x14, 0x00, 0xFD},
     {"14.074000", ""}},
    {"the rig answers our mode read", {0xFE, 0xFE, 0x50, 0x6E, 0x04, 0x01, 0x02, 0xFD}, {"", "USB"}},
    {"the rig answers another controller's read",
     {0xFE, 0xFE, 0xE1, 0x6E, 0x03, 0x00, 0x40, 0x07, 0x14, 0x00, 0xFD, 0xFE, 0xFE, 0xE1, 0x6E, 0x04, 0x01, 0xFD},
     {"", ""}},
    {"our own read request echoed", {0xFE, 0xFE, 0x6E, 0x50, 0x03, 0xFD}, {"", ""}},
    // Commands 25 and 26 of current controllers: the first data byte names the VFO.
    {"another controller sets the selected VFO",
     {0xFE, 0xFE, 0x6E, 0xE1, 0x25, 0x00, 0x00, 0x40, 0x07, 0x14, 0x00, 0xFD}, {"14.074000", ""}},
    {"another controller sets the selected VFO, then the rig's OK",
     {0xFE, 0xFE, 0x6E, 0xE1, 0x25, 0x00, 0x00, 0x40, 0x07, 0x14, 0x00, 0xFD, 0xFE, 0xFE, 0xE1, 0x6E, 0xFB, 0xFD},
     {"14.074000", ""}},
    {"another controller sets the unselected VFO",
     {0xFE, 0xFE, 0x6E, 0xE1, 0x25, 0x01, 0x00, 0x40, 0x07, 0x14, 0x00, 0xFD}, {"", ""}},
    {"another controller sets another rig's VFO",
     {0xFE, 0xFE, 0x94, 0xE1, 0x25, 0x00, 0x00, 0x40, 0x07, 0x14, 0x00, 0xFD}, {"", ""}},
    {"our own VFO frequency echoed", {0xFE, 0xFE, 0x6E, 0x50, 0x25, 0x00, 0x00, 0x40, 0x07, 0x14, 0x00, 0xFD},
     {"", ""}},
    {"another controller reads the VFO", {0xFE, 0xFE, 0x6E, 0xE1, 0x25, 0x00, 0xFD}, {"", ""}},
    {"the rig answers our VFO read", {0xFE, 0xFE, 0x50, 0x6E, 0x25, 0x00, 0x00, 0x00, 0x10, 0x07, 0x00, 0xFD},
     {"7.100000", ""}},
    {"the rig answers another controller's VFO read",
     {0xFE, 0xFE, 0xE1, 0x6E, 0x25, 0x00, 0x00, 0x00, 0x10, 0x07, 0x00, 0xFD}, {"", ""}},
    {"another controller sets USB with data", {0xFE, 0xFE, 0x6E, 0xE1, 0x26, 0x00, 0x01, 0x01, 0x01, 0xFD},
     {"", "PKT-U"}},
    {"another controller sets LSB without data", {0xFE, 0xFE, 0x6E, 0xE1, 0x26, 0x00, 0x00, 0x00, 0x02, 0xFD},
     {"", "LSB"}},
    {"another controller sets FM with data, no filter", {0xFE, 0xFE, 0x6E, 0xE1, 0x26, 0x00, 0x05, 0x02, 0xFD},
     {"", "PKT-FM"}},
    {"data on a mode without a data form keeps the mode",
     {0xFE, 0xFE, 0x6E, 0xE1, 0x26, 0x00, 0x03, 0x01, 0x01, 0xFD}, {"", "CW"}},
    {"another controller sets the unselected VFO's mode",
     {0xFE, 0xFE, 0x6E, 0xE1, 0x26, 0x01, 0x01, 0x01, 0x01, 0xFD}, {"", ""}},
    {"our own VFO mode echoed", {0xFE, 0xFE, 0x6E, 0x50, 0x26, 0x00, 0x01, 0x01, 0x01, 0xFD}, {"", ""}},
    {"the rig answers our VFO mode read", {0xFE, 0xFE, 0x50, 0x6E, 0x26, 0x00, 0x00, 0x01, 0x01, 0xFD},
     {"", "PKT-L"}},
    {"all-zero frequency", {0xFE, 0xFE, 0x00, 0x6E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFD}, {"0.000000", ""}},
    {"a nameless mode code replaces an earlier mode",
     {0xFE, 0xFE, 0x00, 0x6E, 0x01, 0x03, 0xFD, 0xFE, 0xFE, 0x00, 0x6E, 0x01, 0x06, 0xFD}, {"", ""}},
    {"later frequency wins, mode after it kept",
     {0xFE, 0xFE, 0x00, 0x6E, 0x00, 0x00, 0x40, 0x07, 0x14, 0x00, 0xFD,
      0xFE, 0xFE, 0x00, 0x6E, 0x00, 0x00, 0x00, 0x10, 0x07, 0x00, 0xFD,
      0xFE, 0xFE, 0x00, 0x6E, 0x01, 0x01, 0xFD}, {"7.100000", "USB"}},
    {"noise and a lone FE before a frame",
     {0x00, 0x12, 0xFE, 0x33, 0xFE, 0xFE, 0x00, 0x6E, 0x01, 0x00, 0xFD}, {"", "LSB"}},
    {"a frame broken off spoils only itself and its successor",
     {0xFE, 0xFE, 0x00, 0x6E, 0x00, 0x00, 0x40,
      0xFE, 0xFE, 0x00, 0x6E, 0x00, 0x00, 0x40, 0x07, 0x14, 0x00, 0xFD,
      0xFE, 0xFE, 0x00, 0x6E, 0x00, 0x00, 0x00, 0x10, 0x07, 0x00, 0xFD}, {"7.100000", ""}},
    {"a command byte FD is too short", {0xFE, 0xFE, 0x00, 0x6E, 0xFD}, {"", ""}},
    {"set-mode frame without data reads its FD as the code", {0xFE, 0xFE, 0x6E, 0xE1, 0x06, 0xFD}, {"", ""}},
};

TEST_F(RigDialectsTest, IcomStreamsDecodeAsTheRigMeantThem) {
  UseReadRig(kKindIcom);
  env.rows[0].dataMode = kIcomDataNone;  // a rig with data modes is asked for its flag
  for (const auto& s : kIcomStreams) {
    SCOPED_TRACE(s.what);
    // Drops any partial frame and state left by the row before, so that each stream is judged
    // alone.
    dialects.ResetReceive(0);
    port.Feed(0, s.bytes);
    EXPECT_EQ(Receive(), s.expected);
    // Holds for rejected streams too: all bytes must be taken and no remainder kept that could
    // spoil the next frame.
    EXPECT_EQ(port.Pending(0), 0u);
    EXPECT_EQ(dialects.RxCount(0), 0);
  }
  EXPECT_TRUE(port.Written(0).empty());  // an ICOM rig is never asked
}

TEST_F(RigDialectsTest, IcomFrameSplitOverSeveralCalls) {
  UseReadRig(kKindIcom);
  const Bytes frame{0xFE, 0xFE, 0x00, 0x6E, 0x00, 0x00, 0x40, 0x07, 0x14, 0x00, 0xFD};
  // The first part ends right after the two FE bytes, the second inside the frequency, so both the
  // search for a start and the collecting of data must survive between calls.
  port.Feed(0, Bytes(frame.begin(), frame.begin() + 2));
  EXPECT_EQ(Receive(), (Reading{"", ""}));
  port.Feed(0, Bytes(frame.begin() + 2, frame.begin() + 7));
  EXPECT_EQ(Receive(), (Reading{"", ""}));
  // The count includes the opening FE FE: two bytes from the first call and five from the second.
  EXPECT_EQ(dialects.RxCount(0), 7);
  port.Feed(0, Bytes(frame.begin() + 7, frame.end()));
  EXPECT_EQ(Receive(), (Reading{"14.074000", ""}));
}

TEST_F(RigDialectsTest, IcomFrameOf255BytesIsTheLongestTaken) {
  UseReadRig(kKindIcom);
  // Another controller's set-frequency frame padded after its data: still decoded at 255 bytes
  // with FD, dropped when FD would be the 256th byte; the receiver then finds the next frame.
  auto padded = [](std::size_t lengthBeforeFd) {
    // Ten bytes up to the end of the frequency. The filling of 0x11 follows the five frequency
    // bytes and is ignored for this command, whereas a mode broadcast with a byte too many is
    // rejected in kIcomStreams.
    Bytes frame{0xFE, 0xFE, 0x6E, 0xE1, 0x05, 0x00, 0x00, 0x10, 0x07, 0x00};
    frame.resize(lengthBeforeFd, 0x11);
    frame.push_back(0xFD);
    return frame;
  };
  port.Feed(0, padded(254));
  EXPECT_EQ(Receive(), (Reading{"7.100000", ""}));
  port.Feed(0, padded(255));
  port.Feed(0, {0xFE, 0xFE, 0x00, 0x6E, 0x01, 0x05, 0xFD});
  EXPECT_EQ(Receive(), (Reading{"", "FM"}));
}

TEST_F(RigDialectsTest, IcomAddressesAreReadFromTheRowAtEachFrame) {
  UseReadRig(kKindIcom);
  const Bytes fromIc7300{0xFE, 0xFE, 0x00, 0x94, 0x01, 0x03, 0xFD};
  port.Feed(0, fromIc7300);
  // The default row does not have address 94, so this frame comes from a stranger.
  EXPECT_EQ(Receive().mode, "");
  // Read as hexadecimal after the leading blank. No reset follows, so the new address must take
  // effect with the next frame.
  env.rows[0].rigId = " 94";
  port.Feed(0, fromIc7300);
  EXPECT_EQ(Receive().mode, "CW");
}

TEST_F(RigDialectsTest, OnlyTheReadRigIsDecoded) {
  UseReadRig(kKindIcom);
  port.Feed(0, {0xFE, 0xFE, 0x00, 0x6E});
  Receive();
  // The start of a frame has to be held here, or the later check for zero would prove nothing.
  ASSERT_EQ(dialects.RxCount(0), 4);
  env.rows[0].read = false;
  port.Feed(0, {0x01, 0x03, 0xFD});
  EXPECT_EQ(Receive(), (Reading{"", ""}));
  EXPECT_EQ(dialects.RxCount(0), 0);  // the partial frame is forgotten
  EXPECT_EQ(port.Pending(0), 3u);     // and nothing is read
}

TEST_F(RigDialectsTest, NothingIsReadFromAClosedOrFailingPortOrAnUnknownKind) {
  UseReadRig(kKindIcom);
  port.Feed(0, {0xFE, 0xFE, 0x00, 0x6E, 0x01, 0x03, 0xFD});
  port.SetOpen(0, false);
  EXPECT_EQ(Receive(), (Reading{"", ""}));
  port.SetOpen(0, true);
  env.rows[0].kind = kKindNone;
  EXPECT_EQ(Receive(), (Reading{"", ""}));
  // All seven bytes still wait, so neither the closed port nor the unknown kind consumed any of
  // them.
  EXPECT_EQ(port.Pending(0), 7u);
  env.rows[0].kind = kKindIcom;
  port.FailReads(0, true);  // bytes reported but never delivered: the call must still end
  EXPECT_EQ(Receive(), (Reading{"", ""}));
}

// A read that delivered nothing is no 0x00 byte: every dialect gets a frame whose next read comes
// back empty, and the frame must still decode once its real bytes arrive.
TEST_F(RigDialectsTest, EmptyReadAddsNoPhantomZeroByteToAFrame) {
  struct Case {
    const char* what;
    int kind;
    Bytes head;
    Bytes tail;
    Reading expected;
  };
  // A 16-byte status frame. Bytes 1 to 4 hold the frequency in steps of 0.625 Hz, highest byte
  // first: 14074000 / 0.625 = 22518400. Byte 7 is the mode code, 1 for USB.
  const Bytes status = [] {
    const std::uint32_t units = 22518400;  // 14.074 MHz
    return Bytes{0x00, static_cast<std::uint8_t>(units >> 24), static_cast<std::uint8_t>(units >> 16),
                 static_cast<std::uint8_t>(units >> 8), static_cast<std::uint8_t>(units), 0, 0, 0x01, 0, 0, 0,
                 0, 0, 0, 0, 0};
  }();
  const Case cases[] = {
      {"ICOM", kKindIcom, {0xFE, 0xFE, 0x00, 0x6E, 0x00, 0x00, 0x40}, {0x07, 0x14, 0x00, 0xFD}, {"14.074000", ""}},
      {"YAESU1", kKindYaesu1, {0x01, 0x42}, {0x50, 0x00, 0x01}, {"14.250000", "USB"}},
      {"YAESU2", kKindYaesu2, Bytes(status.begin(), status.begin() + 6), Bytes(status.begin() + 6, status.end()),
       {"14.074000", "USB"}},
      {"YAESU3", kKindYaesu3, {'F', 'A', '0', '1', '4'}, {'0', '7', '4', '0', '0', '0', ';'}, {"14.074000", ""}},
      {"KENWOOD", kKindKenwood, {'F', 'A', '0', '0', '0', '1', '4'}, {'0', '7', '4', '0', '0', '0', ';'},
       {"14.074000", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh port, environment and dialect object for each case keep counters and partial frames
    // of one kind away from the next.
    FakePort p;
    TracingPacer quiet{p};
    IdleRigEnvironment e;
    e.rows[0].use = e.rows[0].read = true;
    e.rows[0].kind = c.kind;
    e.tuneDirection = 1;  // no YAESU3 poll in the trace
    RigDialects d{p, quiet, e};
    std::string freq, mode;
    p.Feed(0, c.head);
    RunToEnd(d.ReceivePort(0, freq, mode));
    const int held = d.RxCount(0);
    p.Feed(0, c.tail);
    p.DeliverNothing(0, 1);  // bytes are waiting, but this read brings none
    RunToEnd(d.ReceivePort(0, freq, mode));
    // The held count and the waiting tail must both be unchanged. For YAESU1, a zero added to the
    // two held bytes would make six with the tail, and a reply of six bytes is thrown away instead
    // of decoded.
    EXPECT_EQ(d.RxCount(0), held);
    EXPECT_EQ(p.Pending(0), c.tail.size());
    RunToEnd(d.ReceivePort(0, freq, mode));
    EXPECT_EQ((Reading{freq, mode}), c.expected);
  }
}

TEST_F(RigDialectsTest, PortThatReportsBytesButDeliversNoneEndsTheReceiveCall) {
  for (int kind : {kKindIcom, kKindYaesu1, kKindYaesu2, kKindYaesu3, kKindKenwood}) {
    SCOPED_TRACE(kind);
    FakePort p;
    TracingPacer quiet{p};
    IdleRigEnvironment e;
    e.rows[0].use = e.rows[0].read = true;
    e.rows[0].kind = kind;
    RigDialects d{p, quiet, e};
    p.Feed(0, {0xFE, 0xFE, 0x00});
    p.DeliverNothing(0);
    std::string freq, mode;
    RunToEnd(d.ReceivePort(0, freq, mode));
    // One attempt and no more: the call must end on an empty read although the port still reports
    // bytes, since looping on that report would hang.
    EXPECT_EQ(p.ReadCount(0), 1);
    EXPECT_EQ(d.RxCount(0), 0);
  }
}

// --- ICOM send ---

TEST_F(RigDialectsTest, IcomSendWithDefaultSettingsBroadcasts) {
  UseReadRig(kKindIcom);
  Send(1, "14.074000", "CW", true, true);
  // The sender address is the rig's own 6E and the receiver is 00, so the frames look like the
  // rig's own broadcasts. The mode frame goes before the frequency frame.
  EXPECT_EQ(port.TraceText(1), "FE FE 00 6E 01 03 FD FE FE 00 6E 00 00 40 07 14 00 FD");
}

TEST_F(RigDialectsTest, IcomSendAddressedFrames) {
  struct Case {
    const char* what;
    const char* freq;
    const char* mode;
    bool freqChanged;
    bool modeChanged;
    const char* trace;
  };
  // Five bytes hold ten decimal digits of hertz, so 9999.999999 MHz is the highest frequency that
  // fits; at 10000 MHz the frequency frame is left out and the mode frame still goes. An empty
  // frequency text reads as 0, which lies under 8 MHz, so SSB becomes LSB, code 00.
  const Case cases[] = {
      {"mode before frequency", "14.074", "USB", true, true,
       "FE FE 6E 50 06 01 FD FE FE 6E 50 00 00 40 07 14 00 FD"},
      {"filter form", "14.074", "USB2", false, true, "FE FE 6E 50 06 01 02 FD"},
      {"unchanged mode is not sent", "14.074", "USB", true, false, "FE FE 6E 50 00 00 40 07 14 00 FD"},
      {"nothing changed", "14.074", "USB", false, false, ""},
      {"empty mode", "14.074", "", false, true, ""},
      {"unknown name", "14.074", "usb", false, true, ""},
      {"SSB below 8 MHz", "7.999999", "SSB", false, true, "FE FE 6E 50 06 00 FD"},
      {"SSB from 8 MHz", "8.000000", "SSB", false, true, "FE FE 6E 50 06 01 FD"},
      {"SSB with only the mode known", "", "SSB", false, true, "FE FE 6E 50 06 00 FD"},
      {"10 GHz has no field, the mode still goes", "10000.000000", "FM", true, true, "FE FE 6E 50 06 05 FD"},
      {"negative has no field", "-1.0", "", true, false, ""},
  };
  env.rows[1].use = true;
  // Switches from broadcasts to frames addressed to the rig: 6E 50 in place of 00 6E, and mode
  // command 06 in place of 01. The frequency command stays 00.
  env.rows[1].trxSend = false;
  env.rows[1].dataMode = kIcomDataNone;  // a rig with data modes also gets the flag
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    port.ClearWritten();
    Send(1, c.freq, c.mode, c.freqChanged, c.modeChanged);
    EXPECT_EQ(port.TraceText(1), c.trace);
  }
}

TEST_F(RigDialectsTest, IcomSendSubtractsTheRigsOffset) {
  env.rows[1].trxSend = false;
  env.rows[1].dataMode = kIcomDataNone;
  env.rows[1].offsetOn = true;
  env.rows[1].offsetMHz = "130";  // a transverter: 144 MHz on a 14 MHz dial
  Send(1, "144.074000", "SSB", true, true);
  EXPECT_EQ(port.TraceText(1), "FE FE 6E 50 06 01 FD FE FE 6E 50 00 00 40 07 14 00 FD");
  port.ClearWritten();
  // 137.999 - 130 = 7.999, just under the 8 MHz boundary, so SSB goes out as LSB, code 00. Judged
  // by the undiminished 137.999 it would be USB.
  Send(1, "137.999000", "SSB", false, true);  // the side follows the rig's own dial
  EXPECT_EQ(port.TraceText(1), "FE FE 6E 50 06 00 FD");
  port.ClearWritten();
  Send(1, "100.000000", "", true, false);  // below the offset: no frequency frame
  EXPECT_EQ(port.TraceText(1), "");
}

// An offset typed finer than a rig shows can leave the dial frequency a few thousandths of a hertz
// under a whole unit; the truncating YAESU fields must still get the unit it stands for.
TEST_F(RigDialectsTest, SendPortLiftsATargetJustUnderAWholeUnitOntoIt) {
  struct Case {
    int kind;
    const char* trace;
  };
  const Case cases[] = {
      {kKindYaesu1, "purge sleep10 02 81 00 00 01"},
      {kKindYaesu3, "46 41 30 32 38 31 30 30 30 30 30 3B"},  // FA028100000;
      {kKindIcom, "FE FE 00 6E 00 00 00 10 28 00 FD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    port.ClearWritten();
    env.rows[1].use = true;
    env.rows[1].kind = c.kind;
    env.rows[1].offsetOn = true;
    // 144.1 - 116.000000005 = 28.099999995 MHz, or 28099999.995 Hz. Cut off as it stands, YAESU3
    // would send 028099999 and YAESU1, which counts in 10 Hz steps, 02 80 99 99.
    env.rows[1].offsetMHz = "116.000000005";
    Send(1, "144.100000", "", true, false);
    EXPECT_EQ(port.TraceText(1), c.trace);
  }
}

TEST_F(RigDialectsTest, FailedWriteDropsTheRestOfThatMessageOnly) {
  env.rows[1].trxSend = false;
  env.rows[1].dataMode = kIcomDataNone;
  // Three bytes get through and then one write fails. The rest of the mode frame is skipped, and
  // the frequency frame goes out whole because each message is written on its own.
  port.FailWritesAfter(1, 3, 1);
  Send(1, "14.074", "USB", true, true);
  EXPECT_EQ(port.TraceText(1), "FE FE 6E FE FE 6E 50 00 00 40 07 14 00 FD");
}

TEST_F(RigDialectsTest, ClosedPortGetsNothing) {
  port.SetOpen(1, false);
  Send(1, "14.074", "USB", true, true);
  EXPECT_TRUE(port.Written(1).empty());
}

// --- YAESU1 ---

TEST_F(RigDialectsTest, Yaesu1ReplySplitOverTwoCallsThenPoll) {
  UseReadRig(kKindYaesu1);
  port.Feed(0, {0x01, 0x42, 0x50});
  EXPECT_EQ(Receive(), (Reading{"", ""}));
  EXPECT_EQ(port.TraceText(0), "");  // no request while a reply is pending
  port.Feed(0, {0x00, 0x01});
  // Four bytes of frequency, highest digit pair first and in 10 Hz steps, then the mode code: 01
  // 42 50 00 is 1425000 steps, 14.250000 MHz, and 01 is USB. The next request is written in the
  // same call, once the reply is complete.
  EXPECT_EQ(Receive(), (Reading{"14.250000", "USB"}));
  EXPECT_EQ(port.TraceText(0), "00 00 00 00 03");  // no purge, no wait
}

TEST_F(RigDialectsTest, Yaesu1RepliesOfTheWrongLengthAreDiscarded) {
  UseReadRig(kKindYaesu1);
  // Six bytes where a reply has five. The whole lot is dropped, since it cannot be told which five
  // belong together.
  port.Feed(0, {0x01, 0x42, 0x50, 0x00, 0x01, 0x01});
  EXPECT_EQ(Receive(), (Reading{"", ""}));
  EXPECT_EQ(dialects.RxCount(0), 0);
  // This one does have five bytes, so it has to be rejected for its content and not for its
  // length.
  port.Feed(0, {0x00, 0x00, 0x00, 0x00, 0x03});  // our own request read back
  EXPECT_EQ(Receive(), (Reading{"", ""}));
}

TEST_F(RigDialectsTest, Yaesu1StalledPartialReplyIsGivenUp) {
  UseReadRig(kKindYaesu1);
  port.Feed(0, {0x01, 0x42, 0x50});
  // This first call starts the count and is not itself an unchanged cycle, so the ten calls of the
  // loop still keep the three bytes.
  Receive();  // the length is first seen
  for (int cycle = 1; cycle <= 10; ++cycle) {
    Receive();
    ASSERT_EQ(dialects.RxCount(0), 3) << "cycle " << cycle;
  }
  Receive();  // the eleventh unchanged cycle
  EXPECT_EQ(dialects.RxCount(0), 0);
  // The call that gives up sends no request either; polling starts again with the next call.
  EXPECT_TRUE(port.Written(0).empty());
  Receive();
  EXPECT_EQ(port.TraceText(0), "00 00 00 00 03");
}

TEST_F(RigDialectsTest, Yaesu1IsNotPolledWhileTheScanRuns) {
  UseReadRig(kKindYaesu1);
  env.scanRunning = true;
  Receive();
  EXPECT_TRUE(port.Written(0).empty());
}

TEST_F(RigDialectsTest, Yaesu1SendPurgesAndWaitsBeforeEachCommand) {
  UseReadRig(kKindYaesu1);
  struct Case {
    const char* what;
    const char* freq;
    const char* mode;
    bool freqChanged;
    bool modeChanged;
    const char* trace;
  };
  // Eight decimal digits in 10 Hz steps: 14.074 MHz is 1407400 steps, sent as 01 40 74 00 with
  // command 01. The largest value is 999.99999 MHz, so 1000 MHz has no field and is left out. RTTY
  // has no code in this dialect, so its row shows the frequency command alone.
  const Case cases[] = {
      {"frequency change sends the mode too", "14.074", "USB", true, false,
       "purge sleep10 01 00 00 00 07 purge sleep10 01 40 74 00 01"},
      {"mode only", "14.074", "CW-R", false, true, "purge sleep10 03 00 00 02 07"},
      {"name not in the table", "14.074", "RTTY", true, true, "purge sleep10 01 40 74 00 01"},
      {"1000 MHz has no field, the mode still goes", "1000.0", "FM", true, true, "purge sleep10 08 00 00 07 07"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    port.ClearWritten();
    Send(1, c.freq, c.mode, c.freqChanged, c.modeChanged);
    EXPECT_EQ(port.TraceText(1), c.trace);
  }
}

// --- YAESU2 ---

Bytes Yaesu2Status(std::uint32_t units, std::int16_t clarifierUnits, std::uint8_t b7, std::uint8_t b8, std::uint8_t b9) {
  // Going through the unsigned type keeps the two's complement pattern: -1968 becomes 0xF850 and
  // is stored as F8 50.
  const auto c = static_cast<std::uint16_t>(clarifierUnits);
  return {0x00, static_cast<std::uint8_t>(units >> 24), static_cast<std::uint8_t>(units >> 16),
          static_cast<std::uint8_t>(units >> 8), static_cast<std::uint8_t>(units),
          static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c), b7, b8, b9, 0, 0, 0, 0, 0, 0};
}

TEST_F(RigDialectsTest, Yaesu2StatusSplitThenPolled) {
  UseReadRig(kKindYaesu2);
  // Mode code 2 with bit 7 set in the next byte reads as CW; with the bit clear it would be CW-R.
  const Bytes status = Yaesu2Status(22518400, 0, 2, 0x80, 0);
  port.Feed(0, Bytes(status.begin(), status.begin() + 10));
  EXPECT_EQ(Receive(), (Reading{"", ""}));
  EXPECT_EQ(port.TraceText(0), "");
  port.Feed(0, Bytes(status.begin() + 10, status.end()));
  port.Feed(0, {0x55, 0x66});  // after the frame: stale
  EXPECT_EQ(Receive(), (Reading{"14.074000", "CW"}));
  EXPECT_EQ(port.Pending(0), 0u);
  // The request follows in the call that completed the frame. Unlike the YAESU1 poll it empties
  // the input first and then waits 50 ms.
  EXPECT_EQ(port.TraceText(0), "purge 00 00 00 02 10 sleep50");
}

TEST_F(RigDialectsTest, Yaesu2ShortFrameIsGivenUpLikeYaesu1) {
  UseReadRig(kKindYaesu2);
  port.Feed(0, {0x00, 0x01, 0x02});
  // Eleven calls: the first sees the three bytes, the next ten find them unchanged. They are still
  // held after that, and the twelfth call drops them.
  for (int cycle = 0; cycle <= 10; ++cycle) Receive();
  EXPECT_EQ(dialects.RxCount(0), 3);
  EXPECT_TRUE(port.Written(0).empty());
  Receive();
  EXPECT_EQ(dialects.RxCount(0), 0);
  Receive();
  EXPECT_EQ(port.TraceText(0), "purge 00 00 00 02 10 sleep50");
}

TEST_F(RigDialectsTest, Yaesu2StatusRequestOnlyToAnOpenPort) {
  UseReadRig(kKindYaesu2);
  port.SetOpen(0, false);
  Receive();
  EXPECT_EQ(port.TraceText(0), "");
}

TEST_F(RigDialectsTest, Yaesu2SendToTheReadRigRefreshesAndSetsTheClarifier) {
  UseReadRig(kKindYaesu2);
  port.Feed(0, Yaesu2Status(11360000, 1968, 1, 0, 1));  // +1230 Hz, clarifier on TX
  Send(0, "14.074", "USB", true, true);
  // The frequency goes out lowest digit pair first, the reverse of YAESU1: 1407400 steps of 10 Hz
  // become 00 74 40 01. The steps run mode, refresh, frequency, clarifier, so the clarifier is
  // written after the new frequency and with what the refresh left known.
  EXPECT_EQ(port.TraceText(0),
            "purge sleep10 00 00 00 01 0C "      // mode; the purge also empties the waiting frame
            "purge 00 00 00 02 10 sleep50 "      // refresh: nothing waited, so a status request
            "purge sleep10 00 74 40 01 0A "      // frequency
            "purge sleep10 00 00 00 FF 09 purge sleep10 00 00 00 80 09");  // clarifier still zero
}

TEST_F(RigDialectsTest, Yaesu2ClarifierComesFromTheLastStatusFrame) {
  UseReadRig(kKindYaesu2);
  port.Feed(0, Yaesu2Status(11360000, -1968, 1, 0, 1));  // -1230 Hz, on TX
  // Decoding the frame here is what stores the clarifier. Without this call the next Send would
  // purge the frame unread and write a clarifier of zero.
  Receive();
  port.ClearWritten();
  Send(0, "7.100", "", true, false);
  // -1968 units are -1230 Hz, or 123 steps of 10 Hz, sent lowest pair first as 23 01. The third
  // byte FF marks the negative side. The last command carries 81 instead of 80 because the status
  // frame had the clarifier on for transmitting.
  EXPECT_EQ(port.TraceText(0),
            "purge 00 00 00 02 10 sleep50 purge sleep10 00 00 71 00 0A "
            "purge sleep10 23 01 FF FF 09 purge sleep10 23 01 FF 81 09");
  port.ClearWritten();
  Send(0, "7.100", "LSB", false, true);  // no frequency change: no clarifier
  EXPECT_EQ(port.TraceText(0), "purge sleep10 00 00 00 00 0C purge 00 00 00 02 10 sleep50");
}

TEST_F(RigDialectsTest, Yaesu2SendToARigNotReadHasNoRefreshOrClarifier) {
  UseReadRig(kKindYaesu2);
  Send(1, "14.074", "FM-N", true, true);
  EXPECT_EQ(port.TraceText(1), "purge sleep10 00 00 00 07 0C purge sleep10 00 74 40 01 0A");
}

// --- YAESU3 ---

TEST_F(RigDialectsTest, Yaesu3MessagesInOneCallAndSplitAcrossCalls) {
  UseReadRig(kKindYaesu3);
  env.tuneDirection = 1;  // keep the poll quiet
  // Later messages replace earlier ones within a call, so 7.1 wins over 14.074 while the mode set
  // in between stays. The bare IF; changes nothing, and MD0 has no end mark yet and is held.
  port.FeedText(0, "FA014074000;MD02;IF;FA007100000;MD0");
  EXPECT_EQ(Receive(), (Reading{"7.100000", "USB"}));
  EXPECT_EQ(dialects.RxCount(0), 3);
  // Completes the held MD0 to MD03;, which is CW. The frequency is empty because a call reports
  // its own news and not what was known before.
  port.FeedText(0, "3;");
  EXPECT_EQ(Receive(), (Reading{"", "CW"}));
  EXPECT_TRUE(port.Written(0).empty());
}

TEST_F(RigDialectsTest, Yaesu3LongStreamWithoutTerminatorIsDiscarded) {
  UseReadRig(kKindYaesu3);
  env.tuneDirection = 2;
  port.FeedText(0, std::string(300, '7'));
  EXPECT_EQ(Receive(), (Reading{"", ""}));
  EXPECT_EQ(port.Pending(0), 0u);
  // Nothing of the 300 characters may stay behind, or the next message would be glued to their end
  // and lost.
  EXPECT_EQ(dialects.RxCount(0), 0);
  port.FeedText(0, "MD0A;");
  EXPECT_EQ(Receive(), (Reading{"", "PKT-FM"}));
}

TEST_F(RigDialectsTest, Yaesu3AnswersTheRigsOwnRequests) {
  UseReadRig(kKindYaesu3);
  env.tuneDirection = 1;
  struct Case {
    const char* what;
    const char* request;
    const char* display;
    const char* lastMode;
    const char* digits;
    const char* answer;
  };
  // The rig may ask in lower case as well. The panel text is turned into hertz and padded with
  // zeros to the digit count: 14.074000 gives 014074000 with nine digits, 7.000000 gives 07000000
  // with eight. 20000 MHz is 20000000000 Hz, which would fit in eleven digits but not in 32 bits,
  // so no answer is written. A digit count of 0 or 253 gives no answer either.
  const Case cases[] = {
      {"frequency from the panel display", "FA;", "   14.074000", "", "9", "FA014074000;"},
      {"eight digits", "fa;", "    7.000000", "", "8", "FA07000000;"},
      {"mode unknown yet", "MD0;", "   14.074000", "", "9", "MD03;"},
      {"mode not in the table", "MD0;", "   14.074000", "WFM", "9", "MD03;"},
      {"SSB sides by the panel", "MD0;", "    3.500000", "SSB", "9", "MD01;"},
      {"digit count beyond the answer buffer", "FA;", "   14.074000", "", "253", ""},
      {"digit count zero", "FA;", "   14.074000", "", "0", ""},
      {"panel beyond 32 bits", "FA;", "20000.000000", "", "11", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    port.ClearWritten();
    env.panelDisplay = c.display;
    env.panelLastMode = c.lastMode;
    env.rows[0].digits = c.digits;
    port.FeedText(0, c.request);
    Receive();
    EXPECT_EQ(port.WrittenText(0), c.answer);
  }
}

TEST_F(RigDialectsTest, Yaesu3PollAsksFrequencyEachCycleAndModeEveryTenth) {
  UseReadRig(kKindYaesu3);
  Receive();
  // The first cycle asks for the frequency alone, with a pause of 10 ms on both sides of the
  // request.
  EXPECT_EQ(port.TraceText(0), "sleep10 46 41 3B sleep10");  // "FA;"
  std::vector<int> modeRequests;
  for (int cycle = 2; cycle <= 31; ++cycle) {
    port.ClearWritten();
    Receive();
    const std::string written = port.WrittenText(0);
    if (written == "FA;MD0;") {
      modeRequests.push_back(cycle);
    } else {
      ASSERT_EQ(written, "FA;") << "cycle " << cycle;
    }
  }
  // The mode is first asked in the eleventh cycle, after ten that asked for the frequency alone,
  // and then every tenth.
  EXPECT_EQ(modeRequests, (std::vector<int>{11, 21, 31}));
}

TEST_F(RigDialectsTest, Yaesu3PollPausesWhileTuning) {
  UseReadRig(kKindYaesu3);
  env.tuneDirection = 1;
  // Fifteen cycles are more than the ten between mode requests, so a counter that ran on while
  // tuning would bring the mode request too early in the loop below.
  for (int cycle = 0; cycle < 15; ++cycle) Receive();
  EXPECT_EQ(port.TraceText(0), "");
  env.tuneDirection = 0;
  for (int cycle = 1; cycle <= 10; ++cycle) Receive();
  std::string tenRequests;
  for (int cycle = 1; cycle <= 10; ++cycle) tenRequests += "FA;";
  EXPECT_EQ(port.WrittenText(0), tenRequests);
  Receive();  // the counter did not move while tuning: the eleventh cycle asks the mode
  // The ten earlier requests of three characters each fill the first 30, so this is what the
  // eleventh cycle wrote.
  EXPECT_EQ(port.WrittenText(0).substr(30), "FA;MD0;");
}

// Regression: the answer to a request sent just before the bridge set the read rig arrived after
// the set and was taken as the rig's news, so every follower was sent the old value again.
TEST_F(RigDialectsTest, AnswersAskedBeforeAChangeToTheReadRigAreNoNews) {
  struct Case {
    const char* what;
    int kind;
    int asksBefore;            // poll rounds between the last answer and the change
    std::string staleAnswers;  // what the rig answers to them: its state before the change
    std::string freshAnswer;   // its answer to a request sent after the change
    Reading fresh;
  };
  // The length is given because the text contains a zero byte, at which a plain C string would
  // end.
  const std::string y1Old("\x01\x40\x74\x00\x01", 5);  // 14.074000 USB
  const std::string y1New("\x01\x41\x00\x00\x01", 5);  // 14.100000 USB
  const Case cases[] = {
      {"YAESU3, one request in flight", kKindYaesu3, 1, "FA014074000;", "FA014100000;", {"14.100000", ""}},
      {"YAESU3, two in flight, answered in one call", kKindYaesu3, 2, "FA014074000;FA014074000;",
       "FA014100000;", {"14.100000", ""}},
      {"YAESU1", kKindYaesu1, 1, y1Old, y1New, {"14.100000", "USB"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UseReadRig(c.kind);
    dialects.ResetReceive(0);
    // With nothing waiting on the line, each call sends one request, so this leaves asksBefore
    // answers outstanding when the change is made.
    for (int i = 0; i < c.asksBefore; ++i) Receive();
    Send(0, "14.1", "", true, false);
    port.FeedText(0, c.staleAnswers);
    // The answers are read and used up but not reported. As many are passed over as were asked
    // before the change: with two in flight, both vanish in this one call.
    EXPECT_EQ(Receive(), (Reading{"", ""}));
    port.FeedText(0, c.freshAnswer);
    EXPECT_EQ(Receive(), c.fresh);
    // Without a change in between, every answer is the rig's own news again.
    port.FeedText(0, c.staleAnswers.substr(0, c.freshAnswer.size()));
    // The old frequency counts as news now, because no change came after its request. A lasting
    // filter on the old value would swallow a rig that was really turned back.
    EXPECT_NE(Receive().freq, "");
  }
}

TEST_F(RigDialectsTest, Yaesu3SendWritesTextWithoutPurge) {
  UseReadRig(kKindYaesu3);
  struct Case {
    const char* what;
    const char* freq;
    const char* mode;
    bool freqChanged;
    bool modeChanged;
    const char* digits;
    const char* written;
  };
  // 14074000 needs eight digits, so a count of seven drops the frequency while the mode still
  // goes. 2147.483648 MHz is 2147483648 Hz, one more than a signed 32-bit number can hold, and is
  // dropped even with ten digits allowed. A count of "x" is not a number and gives no frequency
  // command.
  const Case cases[] = {
      {"mode then frequency", "14.074", "USB", true, true, "9", "MD02;FA014074000;"},
      {"eight digits", "14.074", "", true, false, "8", "FA14074000;"},
      {"unchanged mode is not sent", "14.074", "USB", true, false, "9", "FA014074000;"},
      {"too wide for the digit count", "14.074", "AM-N", true, true, "7", "MD0D;"},
      {"beyond 32 bits", "2147.483648", "", true, false, "10", ""},
      {"digit count beyond the command buffer", "14.074", "CW", true, true, "125", "MD03;"},
      {"digit count not a number", "14.074", "", true, false, "x", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    port.ClearWritten();
    env.rows[1].digits = c.digits;
    Send(1, c.freq, c.mode, c.freqChanged, c.modeChanged);
    EXPECT_EQ(port.WrittenText(1), c.written);
    EXPECT_EQ(port.PurgeReceiveCount(1), 0);
  }
}

// --- KENWOOD ---

// The read rig after its port opened and it answered: auto-information taken, a TS-590SG.
class KenwoodReadRig : public RigDialectsTest {
 protected:
  static constexpr int kQuietTicks = 200;  // a silent radio is polled from the tick after these

  void SetUp() override { UseReadRig(kKindKenwood); }
  // Sends the questions asked when a port opens and starts the listening state afresh. Tests call
  // it before feeding answers, because how an answer is taken depends on what was asked.
  void Open() { RunToEnd(dialects.AskState(0)); }
  void Answer(std::string_view text) {
    port.FeedText(0, text);
    last = Receive();
  }
  void OpenAndAnswer() {
    Open();
    // The IF report carries the frequency as eleven digits of hertz and, near its end, the mode
    // digit, here 2 for USB. ID023 names the model.
    Answer("IF00014074000     +000000000020000000;ID023;");
    // Removes the opening questions and the follow-up to the model answer, so later checks see
    // just what the test itself causes.
    port.ClearWritten();
  }
  // Receive calls with nothing on the line, as the ticks of a quiet radio make them.
  void QuietTicks(int n) {
    for (int i = 0; i < n; ++i) Receive();
  }
  Reading last;
};

TEST_F(KenwoodReadRig, OpensWithAutoInfoAsksStateOnceThenOnlyListens) {
  Open();
  EXPECT_EQ(port.WrittenText(0), "AI2;AI;IF;ID;");
  EXPECT_TRUE(dialects.NeedsTicks(0));  // until it is heard
  Answer("IF00014074000     +000000000020000000;ID023;");
  EXPECT_EQ(last, (Reading{"14.074000", "USB"}));
  EXPECT_EQ(port.WrittenText(0), "AI2;AI;IF;ID;DA;");  // a TS-590SG has the data flag
  EXPECT_FALSE(dialects.NeedsTicks(0));
  Answer("DA1;");
  EXPECT_EQ(last, (Reading{"", "PKT-U"}));

  // Its pushed reports, split anywhere across reads, in the forms AI2 and AI1 push them.
  const std::string pushed = "FA00007074000;MD1;IF00021074000     +000000000030000000;";
  std::vector<Reading> seen;
  // Cuts of five characters fall inside commands and numbers alike; the last piece is simply
  // shorter. The result must not depend on where a read happens to end.
  for (std::size_t at = 0; at < pushed.size(); at += 5) {
    port.FeedText(0, pushed.substr(at, 5));
    const Reading r = Receive();
    if (!r.freq.empty() || !r.mode.empty()) seen.push_back(r);
  }
  // MD1 is LSB, yet it reads as PKT-L because the data flag from the earlier DA1; still holds.
  // Digit 3 is CW, which has no data form, so the flag leaves it alone.
  EXPECT_EQ(seen, (std::vector<Reading>{{"7.074000", ""}, {"", "PKT-L"}, {"21.074000", "CW"}}));
  EXPECT_EQ(port.WrittenText(0), "AI2;AI;IF;ID;DA;");  // nothing polled
  EXPECT_FALSE(dialects.NeedsTicks(0));
}

TEST_F(KenwoodReadRig, ElecraftDataModeReadsAsItsSubMode) {
  Open();
  Answer("IF00014074000     +000000000060000000;ID017;");
  EXPECT_EQ(last, (Reading{"14.074000", "PKT-U"}));  // DATA A until the sub-mode is known
  EXPECT_EQ(port.WrittenText(0), "AI2;AI;IF;ID;DT;");
  // Mode digit 6 is remembered from the IF report, so the sub-mode alone changes the name. The
  // frequency is empty because this message brought none.
  Answer("DT2;");
  EXPECT_EQ(last, (Reading{"", "FSK"}));
}

TEST_F(KenwoodReadRig, FallsBackToPollingOnlyWhenItsReportsDoNotCome) {
  struct Case {
    const char* what;
    const char* answers;   // to the questions of the open
    int quietTicks;        // ticks without a byte afterwards
    bool polled;
    const char* written;   // after the open's own questions
  };
  constexpr const char* kIf = "IF00014074000     +000000000020000000;";
  // One question mark for AI2 and one for the query after it, then the IF answer. The second half
  // answers the AI1 round, and all of it waits on the line before that round has been asked.
  const std::string refusedTwice = std::string("?;?;") + kIf + "?;?;" + kIf;
  const std::string ignoredTwice = std::string("AI0;") + kIf + "AI0;" + kIf;
  const std::string olderLevel = std::string("?;AI0;") + kIf + "AI1;" + kIf;
  const std::string laterRefusal = std::string("AI2;") + kIf + "?;";
  const std::string taken = std::string("AI2;") + kIf;
  // The pointers lead into the strings above, which must stay alive and unchanged while the cases
  // are used.
  const Case cases[] = {
      {"AI2 and AI1 refused", refusedTwice.c_str(), 0, true, "AI1;AI;IF;"},
      {"AI2 and AI1 left off", ignoredTwice.c_str(), 0, true, "AI1;AI;IF;"},
      {"AI2 refused, AI1 taken", olderLevel.c_str(), 300, false, "AI1;AI;IF;"},
      {"AI2 taken", taken.c_str(), 300, false, ""},
      {"Silent radio", "", 201, true, ""},
      {"Slow but heard", "", 199, false, ""},
      {"Refusal of another command later", laterRefusal.c_str(), 300, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    port.ClearWritten();
    // Opening again has to undo the outcome of the row before: a row that expects listening comes
    // right after rows that ended in polling.
    Open();
    port.ClearWritten();
    // Calls Receive itself, so for an empty answer it is already one quiet tick. The 199 that
    // follow make 200, the last tick at which a silent radio is not yet polled.
    Answer(c.answers);
    QuietTicks(c.quietTicks);
    // The radio speaks just inside the limit. After that, 300 silent ticks must not start polling,
    // since silence counts against a radio only while it is waited for.
    if (c.quietTicks == 199) {
      Answer(kIf);
      QuietTicks(300);
    }
    // Compares the beginning only, because a radio that fell back to polling has further requests
    // after these.
    EXPECT_EQ(port.WrittenText(0).substr(0, std::string_view(c.written).size()), c.written);
    EXPECT_EQ(dialects.NeedsTicks(0), c.polled);
    port.ClearWritten();
    Receive();
    Receive();
    // Polled as YAESU3 is: the frequency each cycle, the mode (and data flag) every tenth.
    EXPECT_EQ(port.TraceText(0).empty(), !c.polled);
  }
}

TEST_F(KenwoodReadRig, PolledCadenceAsYaesu3) {
  Open();
  // Uses up exactly the silent ticks allowed, so the Receive below is the first polled cycle.
  QuietTicks(kQuietTicks);
  port.ClearWritten();
  Receive();
  // The first polled cycle asks for mode and data flag at once, where YAESU3 waits until its
  // eleventh cycle. After nine cycles with the frequency alone, both are due again.
  EXPECT_EQ(port.TraceText(0), "sleep10 46 41 3B sleep10 4D 44 3B 44 41 3B");  // FA; MD;DA;
  for (int i = 0; i < 9; ++i) {
    port.ClearWritten();
    Receive();
    EXPECT_EQ(port.WrittenText(0), "FA;");
  }
  port.ClearWritten();
  Receive();
  EXPECT_EQ(port.WrittenText(0), "FA;MD;DA;");
  env.tuneDirection = 1;  // the operator tunes: the request waits
  port.ClearWritten();
  Receive();
  EXPECT_EQ(port.WrittenText(0), "");
}

TEST_F(KenwoodReadRig, AChangeNotReportedBackPutsAQuietRadioOnPolling) {
  OpenAndAnswer();
  Send(0, "7.100000", "", true, false);
  EXPECT_EQ(port.WrittenText(0), "FA00007100000;");
  EXPECT_TRUE(dialects.NeedsTicks(0));  // waiting to hear it
  // The radio's report of the new frequency ends the wait, so no ticks are needed any more.
  Answer("FA00007100000;");
  EXPECT_FALSE(dialects.NeedsTicks(0));

  Send(0, "7.200000", "", true, false);
  // This time nothing comes back. After 200 silent ticks the radio counts as one that does not
  // report changes, and the next call polls it.
  QuietTicks(kQuietTicks);
  EXPECT_TRUE(dialects.NeedsTicks(0));
  port.ClearWritten();
  Receive();
  EXPECT_EQ(port.WrittenText(0), "FA;MD;DA;");
}

TEST_F(KenwoodReadRig, ARadioHeardPushingIsNotWatchedAfterAChange) {
  OpenAndAnswer();
  Answer("FA00007074000;");  // turned at the radio: nobody asked
  Send(0, "7.100000", "", true, false);
  // In the test above, the reports heard before the change were answers to questions. One that
  // came unasked shows that the radio pushes, so Send starts no wait.
  EXPECT_FALSE(dialects.NeedsTicks(0));
}

TEST_F(KenwoodReadRig, NoiseAndAReportWithoutEndStayBounded) {
  OpenAndAnswer();
  port.FeedText(0, std::string(5000, '7'));
  Receive();
  // The digits have no end mark, so without a limit the held text would grow with the noise.
  EXPECT_LT(dialects.RxCount(0), kenwood::kMessageLimit);
  // The two bytes are a string of their own because "\xFF0" would be read as one hexadecimal
  // number. They and what is left of the digits form a spoiled message that ends at the first
  // semicolon, and the report behind it must decode.
  Answer(std::string("\x01\xFF", 2) + "0;FA00007074000;");
  EXPECT_EQ(last, (Reading{"7.074000", ""}));
  // 20000000010 Hz is 10 Hz above the limit. The value of exactly 20000 MHz below is still taken.
  Answer("FA20000000010;");  // beyond what the bridge carries
  EXPECT_EQ(last, (Reading{"", ""}));
  Answer("FA20000000000;");
  EXPECT_EQ(last, (Reading{"20000.000000", ""}));
  EXPECT_EQ(dialects.RxCount(0), 0);
}

TEST_F(RigDialectsTest, KenwoodFollowerGetsFrequencyModeAndTheDataFlagOfItsModel) {
  UseReadRig(kKindIcom);
  // Replaces the ICOM kind that UseReadRig gave this slot, so the read rig and the follower speak
  // different dialects.
  env.rows[1].kind = kKindKenwood;
  struct Step {
    const char* answer;  // what the follower said before this change
    const char* freq;
    const char* mode;
    bool freqChanged, modeChanged;
    const char* written;
  };
  // The steps build on each other and cannot be reordered: the model learned in the third step
  // shapes what follows, and DA0; is sent in the second because the first had switched the data
  // flag on. SSB at 7.074 becomes MD1;, the lower side. 100000 MHz is 100000000000 Hz, twelve
  // digits, so it has no field.
  const Step steps[] = {
      // Kenwood's own data flag until the radio names its model; the model is asked once.
      {"", "14.074000", "PKT-U", true, true, "ID;MD2;DA1;FA00014074000;"},
      {"", "14.074000", "USB", false, true, "MD2;DA0;"},  // out of data mode
      {"ID017;", "14.074000", "PKT-U", false, true, "MD6;DT0;"},  // an Elecraft: DATA A
      {"", "7.074000", "CW", true, true, "MD3;FA00007074000;"},
      {"", "7.074000", "SSB", false, true, "MD1;"},
      {"", "7.074000", "WFM", false, true, ""},  // no code: nothing sent
      {"", "100000.000000", "", true, false, ""},  // beyond eleven digits
      {"", "7.074000", "CW", true, false, "FA00007074000;"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.written);
    // No receive call is made for this slot, so the model answer must be picked up within the Send
    // that follows.
    port.FeedText(1, step.answer);
    port.ClearWritten();
    Send(1, step.freq, step.mode, step.freqChanged, step.modeChanged);
    EXPECT_EQ(port.WrittenText(1), step.written);
  }
}

}  // namespace
}  // namespace tavro

namespace tavro {
namespace {

// A rig row, a requested change and the expected plan. freqSkip is kNone both when the frequency
// fits and when no change was asked for, while modeTried tells an unsent mode from one the dialect
// has no code for.
struct PlanCase {
  const char* name;
  int kind;
  const char* digits;
  const char* offsetMHz;  // "" for no offset
  const char* freq;
  const char* mode;
  bool freqChanged, modeChanged;
  SendSkip freqSkip;
  bool modeTried, modeSkipped;
};

class SendPlanOf : public ::testing::TestWithParam<PlanCase> {};

// What SendPort leaves out, and why, as the operator is told of it.
TEST_P(SendPlanOf, NamesWhatTheDialectCannotHold) {
  const PlanCase& c = GetParam();
  RigRow row;
  row.kind = c.kind;
  row.digits = c.digits;
  // The offset is on exactly when its text is not empty, so a row cannot state one without the
  // other.
  row.offsetOn = c.offsetMHz[0] != '\0';
  row.offsetMHz = c.offsetMHz;
  const SendPlan plan = PlanSend(row, c.freq, c.mode, c.freqChanged, c.modeChanged);
  // Tried means that a change was wanted, and it stays true when the plan then skips the
  // frequency.
  EXPECT_EQ(plan.freqTried, c.freqChanged);
  EXPECT_EQ(plan.freqSkip, c.freqSkip);
  EXPECT_EQ(plan.modeTried, c.modeTried);
  EXPECT_EQ(plan.modeSkipped, c.modeSkipped);
  // The separate check has to agree with the plan for the same row and text. It also runs where no
  // frequency was changed; the empty text there reads as 0, which fits.
  EXPECT_EQ(FrequencyFieldHolds(row, c.freq), c.freqSkip == SendSkip::kNone);
}

// 144.3 MHz is 144300000 Hz, nine digits, so a count of eight is too small and nine is enough.
// With an offset of 116, 28.1 MHz leaves -87.9, which no dialect field can hold. The YAESU1 row
// with RTTY has an unchanged mode but still counts as tried and skipped, because that dialect
// sends the mode with each frequency change. The name field becomes part of the test's name, so it
// must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Rows, SendPlanOf,
    ::testing::Values(
        PlanCase{"Yaesu3EightDigitsAt144", kKindYaesu3, "8", "", "144.300000", "", true, false,
                 SendSkip::kTooManyDigits, false, false},
        PlanCase{"Yaesu3NineDigitsAt144", kKindYaesu3, "9", "", "144.300000", "", true, false, SendSkip::kNone,
                 false, false},
        PlanCase{"Yaesu1From1000MHz", kKindYaesu1, "9", "", "1296.000000", "", true, false,
                 SendSkip::kOutOfRange, false, false},
        PlanCase{"Yaesu2Below1000MHz", kKindYaesu2, "9", "", "999.990000", "", true, false, SendSkip::kNone,
                 false, false},
        PlanCase{"IcomFrom10GHz", kKindIcom, "9", "", "10368.000000", "", true, false, SendSkip::kOutOfRange,
                 false, false},
        PlanCase{"NegativeAfterTheOffset", kKindIcom, "9", "116", "28.100000", "", true, false,
                 SendSkip::kNegative, false, false},
        PlanCase{"UnknownModeForYaesu3", kKindYaesu3, "9", "", "", "PSK", false, true, SendSkip::kNone, true, true},
        PlanCase{"KnownModeForIcom", kKindIcom, "9", "", "", "PSK", false, true, SendSkip::kNone, true, false},
        PlanCase{"UnchangedModeIsNotTriedByIcom", kKindIcom, "9", "", "7.1", "XYZ", true, false, SendSkip::kNone,
                 false, false},
        PlanCase{"Yaesu1SendsAnyModeItIsHanded", kKindYaesu1, "9", "", "7.1", "RTTY", true, false,
                 SendSkip::kNone, true, true},
        PlanCase{"KenwoodElevenDigitsHold10GHz", kKindKenwood, "9", "", "10368.000000", "", true, false,
                 SendSkip::kNone, false, false},
        PlanCase{"KenwoodFrom100GHz", kKindKenwood, "9", "", "100000.000000", "", true, false,
                 SendSkip::kOutOfRange, false, false},
        PlanCase{"KenwoodHasNoCodeForWfm", kKindKenwood, "9", "", "", "WFM", false, true, SendSkip::kNone, true,
                 true},
        PlanCase{"KenwoodDataModeHasItsCode", kKindKenwood, "9", "", "", "PKT-U", false, true, SendSkip::kNone,
                 true, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavro
