// The poll cycle end to end at the bytes: the real dialects behind fake rigs, a fake clock, and
// exact frames in and out.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "support/poll_cycle_fixture.h"

namespace tavro {
namespace {

using Bytes = std::vector<std::uint8_t>;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

using PollCycleWireTest = testing::WiredPollCycleFixture<>;

// Everything on the wire in order: each run of bytes to one rig as "R<n>:" and hex, purges as
// "R<n>:purge", and the pauses between them.
std::string WireTrace(const testing::FakePort& port) {
  using Event = testing::FakePort::Event;
  std::string out;
  int run = -1;
  for (const Event& e : port.Trace()) {
    const std::string rig = "R" + std::to_string(e.slot + 1) + ":";
    if (!out.empty()) out += ' ';
    switch (e.kind) {
      case Event::kWrite: {
        if (e.slot != run) out += rig;
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", e.byte);
        out += hex;
        run = e.slot;
        continue;
      }
      case Event::kPurgeReceive:
        out += rig + "purge";
        break;
      case Event::kPurgeAll:
        out += rig + "purgeAll";
        break;
      case Event::kMark:
        out += e.note;
        break;
    }
    run = -1;
  }
  return out;
}

TEST_F(PollCycleWireTest, IcomReportReachesTheYaesu3FollowerAndNotBack) {
  UseRig(0, kKindIcom, /*read=*/true);
  UseRig(1, kKindYaesu3);
  ports.rig.Feed(0, Bytes{0xFE, 0xFE, 0x00, 0x6E, 0x00, 0x00, 0x40, 0x07, 0x14, 0x00, 0xFD});

  RunTick();

  EXPECT_EQ(ports.rig.WrittenText(1), "FA014074000;");
  EXPECT_THAT(ports.rig.Written(0), IsEmpty());
  EXPECT_EQ(panel.lastShownFreq, "14.074000");
  EXPECT_THAT(title.titles, ElementsAre("TAVRO v1.03 (64bit)" + std::string(14, ' ') + "  １４．０７４０００"));
}

struct OffsetFanOut {
  const char* name;
  bool followerOffsetOn;
  const char* followerOffset;
  Bytes frame;
};

class TransverterOffset : public PollCycleWireTest, public ::testing::WithParamInterface<OffsetFanOut> {};

// A 28 MHz rig behind a 2 m transverter (offset 116) read, an ICOM follower set in real MHz.
TEST_P(TransverterOffset, ReadRigOffsetIsAddedAndEachTargetsOffsetSubtracted) {
  const OffsetFanOut& c = GetParam();
  RigRow& reader = UseRig(0, kKindIcom, true);
  reader.offsetOn = true;
  reader.offsetMHz = "116";
  RigRow& follower = UseRig(1, kKindIcom);
  follower.rigId = "94";
  follower.trxSend = false;
  follower.offsetOn = c.followerOffsetOn;
  follower.offsetMHz = c.followerOffset;
  // 28.100000 MHz reported by the transverter rig.
  ports.rig.Feed(0, Bytes{0xFE, 0xFE, 0x00, 0x6E, 0x00, 0x00, 0x00, 0x10, 0x28, 0x00, 0xFD});

  RunTick();

  EXPECT_EQ(ports.rig.Written(1), c.frame);
  EXPECT_EQ(state.currentFreq, "144.100000");
  EXPECT_EQ(panel.lastShownFreq, "144.100000");
}

INSTANTIATE_TEST_SUITE_P(
    Followers, TransverterOffset,
    ::testing::Values(
        OffsetFanOut{"PlainFollowerGets144", false, "0",
                     Bytes{0xFE, 0xFE, 0x94, 0x50, 0x00, 0x00, 0x00, 0x10, 0x44, 0x01, 0xFD}},
        OffsetFanOut{"FollowerWithSameTransverterGets28", true, "116",
                     Bytes{0xFE, 0xFE, 0x94, 0x50, 0x00, 0x00, 0x00, 0x10, 0x28, 0x00, 0xFD}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PollCycleWireTest, ModeOnlyReportSendsTheModeAlone) {
  RigRow& reader = UseRig(0, kKindIcom, true);
  reader.offsetOn = true;
  reader.offsetMHz = "116";
  UseRig(1, kKindIcom);
  ports.rig.Feed(0, Bytes{0xFE, 0xFE, 0x00, 0x6E, 0x01, 0x03, 0xFD});

  RunTick();

  EXPECT_EQ(ports.rig.Written(1), (Bytes{0xFE, 0xFE, 0x00, 0x6E, 0x01, 0x03, 0xFD}));
  EXPECT_EQ(state.currentMode, "CW");
  EXPECT_EQ(state.currentFreq, "");
}

TEST_F(PollCycleWireTest, PanelRequestReachesTheReadRigToo) {
  UseRig(0, kKindIcom, true);
  UseRig(1, kKindYaesu3);
  state.currentFreq = "7.1";
  state.RequestChange();

  RunTick();

  EXPECT_EQ(ports.rig.Written(0), (Bytes{0xFE, 0xFE, 0x00, 0x6E, 0x00, 0x00, 0x00, 0x10, 0x07, 0x00, 0xFD}));
  EXPECT_EQ(ports.rig.WrittenText(1), "FA007100000;");
  EXPECT_THAT(title.titles, ElementsAre("TAVRO v1.03 (64bit)" + std::string(14, ' ') + "  ７．１"));
  EXPECT_THAT(clock.sleeps, IsEmpty());  // no rig has spoken: nothing to wait for
}

TEST_F(PollCycleWireTest, PolledYaesu3ReadRigIsAskedEveryTickAndRelaysItsAnswer) {
  UseRig(0, kKindYaesu3, true);
  UseRig(1, kKindIcom);

  RunTick();  // nothing waiting yet: the poll request goes out, nothing is relayed
  EXPECT_EQ(ports.rig.WrittenText(0), "FA;");
  EXPECT_THAT(ports.rig.Written(1), IsEmpty());

  ports.rig.FeedText(0, "FA021074000;");
  RunTick();
  EXPECT_EQ(ports.rig.Written(1), (Bytes{0xFE, 0xFE, 0x00, 0x6E, 0x00, 0x00, 0x40, 0x07, 0x21, 0x00, 0xFD}));
  EXPECT_EQ(state.lastFreq[0], "21.074000");
}

// Regression: the answer to "FA;" arrived during the pause after it but was read only at the next
// tick, after that tick's own request and pauses, some 20 ms late.
TEST_F(PollCycleWireTest, AnswerArrivingDuringTheRequestsPauseIsRelayedInTheSameTick) {
  UseRig(0, kKindYaesu3, /*read=*/true);
  UseRig(1, kKindIcom);
  cycle.PollTick();
  ASSERT_TRUE(timers.Fire(kPauseTimerId));  // the pause before the request
  ASSERT_EQ(ports.rig.WrittenText(0), "FA;");
  ports.rig.FeedText(0, "FA021074000;");  // the rig answers while the pause after it runs
  FinishPauses();
  EXPECT_FALSE(cycle.TickInFlight());
  EXPECT_EQ(ports.rig.Written(1), (Bytes{0xFE, 0xFE, 0x00, 0x6E, 0x00, 0x00, 0x40, 0x07, 0x21, 0x00, 0xFD}));
  EXPECT_EQ(ports.rig.WrittenText(0), "FA;") << "one request per tick, as before";
}

// A tick's pauses are awaited on the timer seam, yet the bytes and pauses come out as a blocking
// tick put them: the polled read rig's "FA;" between its two pauses, the fan-out pause, then each
// follower in slot order, the YAESU1 command after its purge and pause.
TEST_F(PollCycleWireTest, PausedTickKeepsTheOrderOnTheWire) {
  UseRig(0, kKindYaesu3, /*read=*/true);
  UseRig(1, kKindYaesu1);
  UseRig(2, kKindIcom);
  ports.rig.FeedText(0, "FA014074000;");

  cycle.PollTick();
  // Stopped at its first pause, with the event loop free: the next timed tick is not started.
  ASSERT_TRUE(cycle.TickInFlight());
  ASSERT_TRUE(timers.IsRunning(kPauseTimerId));
  cycle.PollTick();
  FinishPauses();

  EXPECT_FALSE(cycle.TickInFlight());
  EXPECT_EQ(WireTrace(ports.rig),
            "sleep10 R1:46 41 3B sleep10 "                     // the poll of the read rig, "FA;"
            "sleep10 "                                          // the fan-out pause
            "R2:purge sleep10 R2:01 40 74 00 01 "               // YAESU1 frequency command
            "R3:FE FE 00 6E 00 00 40 07 14 00 FD");             // ICOM broadcast
  EXPECT_EQ(ports.rig.ReadCount(0), 12);  // the second PollTick read nothing
}

TEST_F(PollCycleWireTest, RequestMadeDuringAPauseIsTakenByTheNextTick) {
  UseRig(0, kKindIcom, /*read=*/true);
  UseRig(1, kKindYaesu3);
  ports.rig.Feed(0, Bytes{0xFE, 0xFE, 0x00, 0x6E, 0x00, 0x00, 0x40, 0x07, 0x14, 0x00, 0xFD});
  cycle.PollTick();
  ASSERT_TRUE(cycle.TickInFlight());

  // The panel asks while the rig's report waits out its fan-out pause.
  state.currentFreq = "7.1";
  state.RequestChange();
  FinishPauses();

  EXPECT_EQ(ports.rig.WrittenText(1), "FA014074000;");  // not mixed into the running tick
  EXPECT_EQ(state.currentFreq, "7.1");                  // nor overwritten by it
  EXPECT_EQ(state.lastFreq[kSourcePanel], "14.074000");
  EXPECT_TRUE(cycle.NeedsPolling());

  RunTick();
  EXPECT_EQ(ports.rig.WrittenText(1), "FA014074000;FA007100000;");
  EXPECT_EQ(ports.rig.Written(0), (Bytes{0xFE, 0xFE, 0x00, 0x6E, 0x00, 0x00, 0x00, 0x10, 0x07, 0x00, 0xFD}));
  EXPECT_EQ(state.currentFreq, "7.1");
}

TEST_F(PollCycleWireTest, DestroyedCycleAbandonsItsPausedTick) {
  UseRig(0, kKindIcom, /*read=*/true);
  UseRig(1, kKindYaesu1);
  {
    PollCycle shortLived{Links(dialects, panel, hamlogLink)};
    ports.rig.Feed(0, Bytes{0xFE, 0xFE, 0x00, 0x6E, 0x00, 0x00, 0x40, 0x07, 0x14, 0x00, 0xFD});
    shortLived.PollTick();
    ASSERT_TRUE(timers.IsRunning(kPauseTimerId));
  }
  EXPECT_FALSE(timers.IsRunning(kPauseTimerId));
  EXPECT_THAT(ports.rig.Written(1), IsEmpty());
}

struct QuietCase {
  const char* name;
  std::chrono::milliseconds sinceFollowerSpoke;  // negative: no rig has spoken at all
  std::vector<std::chrono::milliseconds> pauses;
};

class ChangeFromOutside : public PollCycleWireTest, public ::testing::WithParamInterface<QuietCase> {};

// The fan-out pause keeps the program from talking over a rig that has just spoken; a change asked
// by the panel waits only for what is left of it since any rig last sent a byte.
TEST_P(ChangeFromOutside, WaitsOnlyWhatIsLeftOfTenQuietMilliseconds) {
  const QuietCase& c = GetParam();
  UseRig(0, kKindIcom, /*read=*/true);
  UseRig(1, kKindIcom);
  UseRig(2, kKindYaesu3);
  if (c.sinceFollowerSpoke.count() >= 0) {
    ports.rig.Feed(1, Bytes{0xFE, 0xFE, 0x50, 0x6E, 0xFB, 0xFD});  // a follower's OK, never read
    RunTick();                                                     // seen by a tick without news
    clock.Advance(c.sinceFollowerSpoke);
  }
  state.currentFreq = "7.1";
  RunTick();
  EXPECT_EQ(clock.sleeps, c.pauses);
  EXPECT_EQ(ports.rig.WrittenText(2), "FA007100000;");
}

INSTANTIATE_TEST_SUITE_P(
    Quiet, ChangeFromOutside,
    ::testing::Values(QuietCase{"NoRigHasSpoken", std::chrono::milliseconds{-1}, {}},
                      QuietCase{"FollowerSpoke4msAgo", std::chrono::milliseconds{4}, {std::chrono::milliseconds{6}}},
                      QuietCase{"FollowerSpokeJustNow", std::chrono::milliseconds{0}, {kFanOutWait}},
                      QuietCase{"FollowerQuietFor10ms", std::chrono::milliseconds{10}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PollCycleWireTest, ReportOfTheReadRigAlwaysWaitsTheWholePause) {
  UseRig(0, kKindIcom, /*read=*/true);
  UseRig(1, kKindYaesu3);
  clock.Advance(std::chrono::seconds(5));
  ports.rig.Feed(0, Bytes{0xFE, 0xFE, 0x00, 0x6E, 0x00, 0x00, 0x40, 0x07, 0x14, 0x00, 0xFD});
  RunTick();
  EXPECT_THAT(clock.sleeps, ElementsAre(kFanOutWait));
}

// 14.074000 MHz USB as the rig answers our own reads, after the echo of our request.
const Bytes kOwnReadEcho{0xFE, 0xFE, 0x6E, 0x50, 0x03, 0xFD};
const Bytes kFreqAnswer{0xFE, 0xFE, 0x50, 0x6E, 0x03, 0x00, 0x40, 0x07, 0x14, 0x00, 0xFD};
const Bytes kModeAnswer{0xFE, 0xFE, 0x50, 0x6E, 0x04, 0x01, 0x02, 0xFD};

TEST_F(PollCycleWireTest, IcomReadRigIsAskedOnceForItsStateWhenItsPortOpens) {
  UseRig(0, kKindIcom, /*read=*/true);
  UseRig(1, kKindYaesu3);
  cycle.UpdatePollTimer(0);
  RunTick();
  EXPECT_EQ(WireTrace(ports.rig), "R1:FE FE 6E 50 03 FD sleep50 R1:FE FE 6E 50 04 FD");
  EXPECT_THAT(ports.rig.Written(1), IsEmpty());

  // The answers come back as reports, our own echo dropped.
  ports.rig.Feed(0, kOwnReadEcho);
  ports.rig.Feed(0, kFreqAnswer);
  ports.rig.Feed(0, kModeAnswer);
  RunTick();
  EXPECT_EQ(ports.rig.WrittenText(1), "MD02;FA014074000;");
  EXPECT_EQ(state.currentFreq, "14.074000");
  EXPECT_EQ(state.currentMode, "USB");

  // The mode answer of a rig with data modes (the default) brings one ask for its data flag.
  EXPECT_THAT(WireTrace(ports.rig), HasSubstr("R1:FE FE 6E 50 04 FD FE FE 6E 50 1A 06 FD sleep10 R2:"));

  // Never asked again while the port stays open; asked again after it reopens.
  RunTick();
  EXPECT_EQ(ports.rig.Written(0).size(), 19u);
  ports.ClosePort(0);
  cycle.UpdatePollTimer(0);
  ports.OpenPort(0);
  cycle.UpdatePollTimer(0);
  RunTick();
  EXPECT_EQ(ports.rig.Written(0).size(), 31u);
}

TEST_F(PollCycleWireTest, OnlyAnIcomReadRigIsAsked) {
  UseRig(0, kKindIcom);                    // follows
  UseRig(1, kKindYaesu3, /*read=*/true);   // polled as always
  cycle.UpdatePollTimer(0);
  cycle.UpdatePollTimer(1);
  RunTick();
  EXPECT_THAT(ports.rig.Written(0), IsEmpty());
  EXPECT_EQ(ports.rig.WrittenText(1), "FA;");

  // Made the read rig while its port stays open: asked at the next tick.
  rows[1].read = false;
  rows[0].read = true;
  RunTick();
  EXPECT_EQ(ports.rig.Written(0), (Bytes{0xFE, 0xFE, 0x6E, 0x50, 0x03, 0xFD, 0xFE, 0xFE, 0x6E, 0x50, 0x04, 0xFD}));
}

// 144.300000 MHz, 14.074000 MHz and 144.310000 MHz as an ICOM rig announces them; mode PSK-R.
const Bytes kReport1443{0xFE, 0xFE, 0x00, 0x6E, 0x00, 0x00, 0x00, 0x30, 0x44, 0x01, 0xFD};
const Bytes kReport14074{0xFE, 0xFE, 0x00, 0x6E, 0x00, 0x00, 0x40, 0x07, 0x14, 0x00, 0xFD};
const Bytes kReport14431{0xFE, 0xFE, 0x00, 0x6E, 0x00, 0x00, 0x00, 0x31, 0x44, 0x01, 0xFD};
const Bytes kReportPskR{0xFE, 0xFE, 0x00, 0x6E, 0x01, 0x13, 0xFD};

TEST_F(PollCycleWireTest, FollowerThatCannotTakeAValueIsToldOncePerCauseUntilItTakesOneAgain) {
  UseRig(0, kKindIcom, /*read=*/true);
  UseRig(1, kKindYaesu3).digits = "8";
  std::vector<std::string> told;
  cycle.Notices().SetListener([&](const RigNotice& n) { told.push_back(n.text); });

  for (const Bytes& report : {kReport1443, kReport14431, kReportPskR}) {
    ports.rig.Feed(0, report);
    RunTick();
  }
  EXPECT_THAT(ports.rig.Written(1), IsEmpty());  // skipping stays
  EXPECT_THAT(told, ElementsAre("Rig2: 144.300000 MHz does not fit 8 digits",
                                "Rig2: YAESU3(FTDX5K) has no code for mode PSK-R"));
  // The row says it in the window's words.
  EXPECT_EQ(cycle.Notices().RowText(1), "144.300000 MHz は8桁に収まりません、YAESU3(FTDX5K)にはﾓｰﾄﾞPSK-Rのｺｰﾄﾞがありません");

  ports.rig.Feed(0, kReport14074);  // taken: the frequency notice is over, the mode's stands
  RunTick();
  EXPECT_EQ(ports.rig.WrittenText(1), "FA14074000;");
  EXPECT_EQ(cycle.Notices().RowText(1), "YAESU3(FTDX5K)にはﾓｰﾄﾞPSK-Rのｺｰﾄﾞがありません");

  ports.rig.Feed(0, kReport1443);  // out of reach again: told again
  RunTick();
  EXPECT_EQ(told.size(), 3u);
  EXPECT_EQ(told.back(), "Rig2: 144.300000 MHz does not fit 8 digits");
  EXPECT_THAT(cycle.Notices().Standing(0), IsEmpty());
}

// Regression: a digit count no YAESU3 field can have was told as the frequency being out of range.
TEST_F(PollCycleWireTest, FollowerWithADigitCountItCannotHaveIsToldThatCountAsTheCause) {
  UseRig(0, kKindIcom, /*read=*/true);
  RigRow& follower = UseRig(1, kKindYaesu3);
  std::vector<std::string> told;
  cycle.Notices().SetListener([&](const RigNotice& n) { told.push_back(n.text); });
  for (const char* digits : {"-5", "200", "0"}) {
    SCOPED_TRACE(digits);
    told.clear();
    follower.digits = digits;
    for (const Bytes& report : {kReport1443, kReport14074}) {
      ports.rig.Feed(0, report);
      RunTick();
    }
    EXPECT_THAT(told, ElementsAre("Rig2: Fketa=" + std::string(digits) +
                                  " is no digit count YAESU3(FTDX5K) can send (1 to 124)"));
    EXPECT_EQ(follower.digits, digits);  // the row keeps what the operator typed
    follower.digits = "9";
    ports.rig.Feed(0, kReport14431);  // taken: the notice is over
    RunTick();
  }
}

// Regression: a YAESU3 read rig answering with another digit count than its row was dropped
// without a word, and the followers stayed where they were.
TEST_F(PollCycleWireTest, ReadRigWhoseRepliesCarryAnotherDigitCountIsToldOnceUntilTheyFit) {
  UseRig(0, kKindYaesu3, /*read=*/true);
  UseRig(1, kKindIcom);
  std::vector<std::string> told;
  cycle.Notices().SetListener([&](const RigNotice& n) { told.push_back(n.text); });
  for (int i = 0; i < 5; ++i) {
    ports.rig.FeedText(0, "FA14074000;");
    RunTick();
  }
  EXPECT_THAT(ports.rig.Written(1), IsEmpty());  // the rule stays
  EXPECT_THAT(told, ElementsAre("Rig1 sends 8 digits; its row says 9"));
  EXPECT_EQ(cycle.Notices().RowText(0), "ﾘｸﾞの応答は8桁、設定は9桁");

  ports.rig.FeedText(0, "FA014074000;");  // fits again: the notice is over
  RunTick();
  EXPECT_THAT(cycle.Notices().Standing(0), IsEmpty());
  EXPECT_THAT(ports.rig.Written(1), Not(IsEmpty()));
  ports.rig.FeedText(0, "FA0014074000;");
  RunTick();
  EXPECT_EQ(told.back(), "Rig1 sends 10 digits; its row says 9");
}

// A polled read rig on timers that keep time with the clock, so how often the rig is asked is the
// poll timer's doing and not the test's: the timer fires every 5 ms, a tick that has pauses of its
// own skips the firings it is still busy at, and the next firing after its end starts the next.
struct CadenceCase {
  const char* name;
  int kind;
  std::string ask;  // the question on the wire, sent once a tick
  std::chrono::milliseconds first;     // when the first question goes out
  std::chrono::milliseconds shortest;  // and the spacing of the later ones
  std::chrono::milliseconds longest;
};
void PrintTo(const CadenceCase& c, std::ostream* os) { *os << c.name; }

class PolledReadRigCadence : public ::testing::TestWithParam<CadenceCase> {
 protected:
  PolledReadRigCadence() { state.pageBusy = false; }

  std::array<RigRow, kRigCount> rows{};
  HamlogGroup hamlog;
  RigLinkState state;
  testing::FakeRigPorts ports;
  testing::FakeClock clock;
  testing::ClockedTimers timers{clock};
  TimerPacer pacer{timers, kPauseTimerId};
  testing::RecordingTitle title;
  IdlePanelLink panel;
  AbsentHamlogLink hamlogLink;
  RigLinkEnvironment env{rows, state, panel};
  RigDialects dialects{ports, pacer, env};
  PollCycle cycle{PollCycleLinks{rows, hamlog, state, ports, dialects, hamlogLink, panel, title, clock, timers, pacer}};
};

TEST_P(PolledReadRigCadence, IsAskedOnTheFirstTimerTickAfterTheLastOneEnded) {
  const CadenceCase& c = GetParam();
  rows[0].use = rows[0].read = true;
  rows[0].kind = c.kind;
  ports.OpenPort(0);
  std::vector<std::chrono::milliseconds> asked;  // since the start
  std::string wire;
  const auto start = clock.Now();
  ports.rig.OnWrite([&](int slot, std::uint8_t byte) {
    if (slot != 0) return;
    wire.push_back(static_cast<char>(byte));
    if (wire.size() >= c.ask.size() && wire.compare(wire.size() - c.ask.size(), c.ask.size(), c.ask) == 0) {
      asked.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(clock.Now() - start));
      wire.clear();
    }
  });

  cycle.UpdatePollTimer(0);
  const std::chrono::milliseconds span(200);
  ASSERT_TRUE(timers.RunFor(span));

  ASSERT_GE(asked.size(), 2u);
  EXPECT_EQ(asked.front(), c.first);
  EXPECT_GT(asked.back(), span - c.longest);  // and on to the end
  for (std::size_t i = 1; i < asked.size(); ++i) {
    EXPECT_GE(asked[i] - asked[i - 1], c.shortest) << i;
    EXPECT_LE(asked[i] - asked[i - 1], c.longest) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PolledReadRigCadence,
    ::testing::Values(
        // Its status request has no pauses: the tick ends where it starts, every 5 ms.
        CadenceCase{"Yaesu1", kKindYaesu1, std::string("\x00\x00\x00\x00\x03", 5), std::chrono::milliseconds(5),
                    std::chrono::milliseconds(5), std::chrono::milliseconds(5)},
        // "FA;" sits between two 10 ms pauses; the next tick starts within 5 ms of the end.
        CadenceCase{"Yaesu3", kKindYaesu3, "FA;", std::chrono::milliseconds(15), std::chrono::milliseconds(20),
                    std::chrono::milliseconds(25)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavro
