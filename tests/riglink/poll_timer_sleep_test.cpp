// When the poll timer runs and when it sleeps: the real dialects behind fake rigs, fake timers and
// a fake watch on the read rig's port, so every start, stop and wake can be seen.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "support/poll_cycle_fixture.h"

namespace tavro {
namespace {

using Bytes = std::vector<std::uint8_t>;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::FakeRigPorts;

// 14.074000 MHz and 14.075000 MHz as an ICOM rig announces them.
const Bytes kReport14074{0xFE, 0xFE, 0x00, 0x6E, 0x00, 0x00, 0x40, 0x07, 0x14, 0x00, 0xFD};
const Bytes kReport14075{0xFE, 0xFE, 0x00, 0x6E, 0x00, 0x00, 0x50, 0x07, 0x14, 0x00, 0xFD};

class TuningPanel final : public IdlePanelLink {
 public:
  bool dragging = false, up = false, down = false, scan = false;
  bool Dragging() const override { return dragging; }
  bool UpRepeat() const override { return up; }
  bool DownRepeat() const override { return down; }
  bool ScanRunning() const override { return scan; }
};

class PollTimerSleepTest : public testing::WiredPollCycleFixture<TuningPanel, /*Watched=*/true> {
 protected:
  // ICOM Rig 1 read, YAESU3 Rig 2 following, the cycle switched on as the page does.
  void IcomReaderAndFollower() {
    UseRig(0, kKindIcom, /*read=*/true);
    UseRig(1, kKindYaesu3);
    cycle.UpdatePollTimer(1);
  }
  bool TimerRuns() const { return timers.IsRunning(kPollTimerId); }
  bool Tick() { return FirePollTimer(); }
  // Input on the watched port, and the tick it runs, to its end.
  bool FireWatch() {
    const bool fired = watch.Fire();
    FinishPauses();
    return fired;
  }
};

TEST_F(PollTimerSleepTest, QuietIcomReadRigSleepsAndItsFirstByteIsRelayedAtOnce) {
  IcomReaderAndFollower();
  ASSERT_TRUE(TimerRuns());  // switched on awake, so whatever is already there is seen
  EXPECT_FALSE(watch.Watching());

  ASSERT_TRUE(Tick());
  EXPECT_FALSE(TimerRuns());
  EXPECT_EQ(watch.watched, FakeRigPorts::kFirstHandle + 0);  // Rig 1's port
  EXPECT_TRUE(state.pollTimerOn);

  // Long afterwards the rig reports: the tick runs on the wake itself, with the same fan-out.
  ports.rig.Feed(0, kReport14074);
  ASSERT_TRUE(FireWatch());
  EXPECT_EQ(ports.rig.WrittenText(1), "FA014074000;");
  EXPECT_THAT(clock.sleeps, ElementsAre(kFanOutWait));
  EXPECT_EQ(state.currentFreq, "14.074000");
  // Nothing more to do: asleep again, watching the same port, the timer never started.
  EXPECT_FALSE(TimerRuns());
  EXPECT_TRUE(watch.Watching());
  EXPECT_EQ(timers.starts[kPollTimerId], 1);
}

TEST_F(PollTimerSleepTest, ReportArrivingDuringTheFanOutIsReadAtTheNextTimedTick) {
  IcomReaderAndFollower();
  Tick();
  // While the follower is being told, the operator turns the dial further.
  bool reported = false;
  ports.rig.OnWrite([&](int slot, std::uint8_t byte) {
    if (slot == 1 && byte == ';' && !reported) {
      reported = true;
      ports.rig.Feed(0, kReport14075);
    }
  });
  ports.rig.Feed(0, kReport14074);
  FireWatch();
  ASSERT_TRUE(TimerRuns());
  EXPECT_FALSE(watch.Watching());

  ports.rig.ClearWritten(1);
  ASSERT_TRUE(Tick());
  EXPECT_EQ(ports.rig.WrittenText(1), "FA014075000;");
  EXPECT_FALSE(TimerRuns());
  EXPECT_TRUE(watch.Watching());
}

struct KeepAwakeCase {
  const char* name;
  // Puts the link into the state that needs polling (on) or takes it out again (off).
  std::function<void(std::array<RigRow, kRigCount>& rows, HamlogGroup& hamlog, TuningPanel& panel, bool on)> set;
};

class KeepsTheTimerRunning : public PollTimerSleepTest, public ::testing::WithParamInterface<KeepAwakeCase> {};

// The decision is taken anew after every tick, from the state as it is then.
TEST_P(KeepsTheTimerRunning, AsLongAsItLastsAndNoLonger) {
  IcomReaderAndFollower();
  GetParam().set(rows, hamlog, panel, true);
  for (int tick = 0; tick < 3; ++tick) {
    ASSERT_TRUE(Tick()) << tick;
    EXPECT_TRUE(TimerRuns()) << tick;
    EXPECT_FALSE(watch.Watching()) << tick;
  }
  GetParam().set(rows, hamlog, panel, false);
  ASSERT_TRUE(Tick());
  EXPECT_FALSE(TimerRuns());
  EXPECT_TRUE(watch.Watching());
  EXPECT_EQ(timers.starts[kPollTimerId], 1);
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, KeepsTheTimerRunning,
    ::testing::Values(
        KeepAwakeCase{"PolledYaesu1ReadRig", [](auto& rows, auto&, auto&, bool on) { rows[0].kind = on ? kKindYaesu1 : kKindIcom; }},
        KeepAwakeCase{"PolledYaesu2ReadRig", [](auto& rows, auto&, auto&, bool on) { rows[0].kind = on ? kKindYaesu2 : kKindIcom; }},
        KeepAwakeCase{"PolledYaesu3ReadRig", [](auto& rows, auto&, auto&, bool on) { rows[0].kind = on ? kKindYaesu3 : kKindIcom; }},
        KeepAwakeCase{"HamlogBeingRead",
                      [](auto&, auto& hamlog, auto&, bool on) {
                        hamlog.use = true;
                        hamlog.read = on;
                      }},
        KeepAwakeCase{"UpRepeat", [](auto&, auto&, auto& panel, bool on) { panel.up = on; }},
        KeepAwakeCase{"DownRepeat", [](auto&, auto&, auto& panel, bool on) { panel.down = on; }},
        KeepAwakeCase{"DialDrag", [](auto&, auto&, auto& panel, bool on) { panel.dragging = on; }},
        KeepAwakeCase{"MemoryScan", [](auto&, auto&, auto& panel, bool on) { panel.scan = on; }},
        // Only one port is watched; two listening rigs are polled.
        KeepAwakeCase{"SecondIcomReadRig", [](auto& rows, auto&, auto&, bool on) { rows[1].read = on; rows[1].kind = on ? kKindIcom : kKindYaesu3; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PollTimerSleepTest, WithoutAnIcomReadRigNothingIsWatched) {
  UseRig(0, kKindIcom);
  UseRig(1, kKindYaesu3);
  rows[2].read = true;  // read, but not in use
  hamlog.use = true;    // HAMLOG written to, not read
  cycle.UpdatePollTimer(1);
  Tick();
  EXPECT_FALSE(TimerRuns());
  EXPECT_FALSE(watch.Watching());
  EXPECT_TRUE(state.pollTimerOn);
}

TEST_F(PollTimerSleepTest, RequestWakesTheTimerAndItsTickRelaysIt) {
  IcomReaderAndFollower();
  Tick();
  ASSERT_FALSE(TimerRuns());

  state.currentFreq = "7.1";
  state.RequestChange();
  ASSERT_TRUE(TimerRuns());
  // The woken timer's first tick waits for no period; the period resumes after it.
  EXPECT_EQ(timers.timers[kPollTimerId].period, std::chrono::milliseconds{0});
  EXPECT_FALSE(watch.Watching());
  state.RequestChange();  // already awake: the running timer is left alone
  EXPECT_EQ(timers.starts[kPollTimerId], 2);

  ASSERT_TRUE(Tick());
  EXPECT_EQ(timers.starts[kPollTimerId], 3);  // the period resumed before the tick ran
  EXPECT_EQ(ports.rig.Written(0), (Bytes{0xFE, 0xFE, 0x00, 0x6E, 0x00, 0x00, 0x00, 0x10, 0x07, 0x00, 0xFD}));
  EXPECT_EQ(ports.rig.WrittenText(1), "FA007100000;");
  EXPECT_FALSE(TimerRuns());
  EXPECT_TRUE(watch.Watching());
}

// A request that the next tick would take counts as work, however it got there, so a cycle that
// is awake does not go to sleep on it.
TEST_F(PollTimerSleepTest, PendingRequestNeedsPollingUntilRelayed) {
  IcomReaderAndFollower();
  Tick();
  EXPECT_FALSE(cycle.NeedsPolling());
  state.currentMode = " CW ";  // written without a wake
  EXPECT_TRUE(cycle.NeedsPolling());
  state.RequestChange();
  Tick();
  EXPECT_EQ(ports.rig.WrittenText(1), "MD03;");
  EXPECT_FALSE(cycle.NeedsPolling());
  state.currentMode = "\tCW";  // the same mode again is no request
  EXPECT_FALSE(cycle.NeedsPolling());
}

TEST_F(PollTimerSleepTest, RequestToACycleThatIsSwitchedOffStartsNothing) {
  state.currentFreq = "7.1";
  state.RequestChange();
  cycle.SettingsChanged();
  EXPECT_FALSE(TimerRuns());
  EXPECT_FALSE(state.pollTimerOn);
}

TEST_F(PollTimerSleepTest, SettingChangeWakesAndTheNextTickLooksAgain) {
  IcomReaderAndFollower();
  Tick();
  hamlog.use = true;
  hamlog.read = true;
  cycle.SettingsChanged();
  ASSERT_TRUE(TimerRuns());
  EXPECT_FALSE(watch.Watching());
  Tick();
  EXPECT_TRUE(TimerRuns());  // HAMLOG is read from now on
}

TEST_F(PollTimerSleepTest, HungUpPortIsPolledInsteadOfWatched) {
  IcomReaderAndFollower();
  Tick();
  // Readable with nothing to read: watching it again would wake the cycle without pause.
  ASSERT_TRUE(FireWatch());
  EXPECT_TRUE(TimerRuns());
  EXPECT_FALSE(watch.Watching());
  Tick();
  EXPECT_TRUE(TimerRuns());
  ports.rig.Feed(0, kReport14074);  // still relayed, by the timer
  Tick();
  EXPECT_EQ(ports.rig.WrittenText(1), "FA014074000;");

  cycle.SettingsChanged();  // a port or setting change tries the watch again
  Tick();
  EXPECT_FALSE(TimerRuns());
  EXPECT_TRUE(watch.Watching());
}

TEST_F(PollTimerSleepTest, WithoutAWatchAnIcomReadRigIsPolled) {
  PollCycle unwatched{Links(dialects, panel, hamlogLink)};
  UseRig(0, kKindIcom, true);
  unwatched.UpdatePollTimer(0);
  Tick();
  Tick();
  EXPECT_TRUE(TimerRuns());
}

TEST_F(PollTimerSleepTest, BusyPageNeitherTicksNorSleeps) {
  IcomReaderAndFollower();
  state.pageBusy = true;
  ports.rig.Feed(0, kReport14074);
  Tick();
  EXPECT_TRUE(TimerRuns());
  EXPECT_THAT(ports.rig.Written(1), IsEmpty());
}

TEST_F(PollTimerSleepTest, SwitchingOffOrStoppingEndsTheWatch) {
  IcomReaderAndFollower();
  Tick();
  ASSERT_TRUE(watch.Watching());
  cycle.StopTimer();
  EXPECT_FALSE(watch.Watching());
  EXPECT_FALSE(state.pollTimerOn);

  cycle.UpdatePollTimer(0);
  Tick();
  ASSERT_TRUE(watch.Watching());
  for (RigRow& row : rows) row.use = false;
  cycle.UpdatePollTimer(0);
  EXPECT_FALSE(watch.Watching());
  EXPECT_FALSE(TimerRuns());
}

// A Kenwood read rig is asked once when its port opens, then sleeps like an ICOM one: its pushed
// reports wake the cycle and reach a YAESU3 and an ICOM follower.
TEST_F(PollTimerSleepTest, KenwoodReadRigSleepsOnceHeardAndItsPushedReportsReachTheFollowers) {
  UseRig(0, kKindKenwood, /*read=*/true);
  UseRig(1, kKindYaesu3);
  UseRig(2, kKindIcom);
  for (int r = 0; r < kRigCount; ++r) cycle.UpdatePollTimer(r);
  ASSERT_TRUE(Tick());
  EXPECT_EQ(ports.rig.WrittenText(0), "AI2;AI;IF;ID;");
  EXPECT_TRUE(TimerRuns());  // not yet heard: ticking
  EXPECT_FALSE(watch.Watching());

  ports.rig.FeedText(0, "IF00014074000     +000000000020000000;");
  ASSERT_TRUE(Tick());
  EXPECT_EQ(ports.rig.WrittenText(1), "MD02;FA014074000;");
  EXPECT_EQ(ports.rig.TraceText(2), "sleep10 FE FE 00 6E 01 01 FD FE FE 6E 50 1A 06 00 00 FD FE FE 00 6E 00 00 40 07 14 00 FD");
  EXPECT_FALSE(TimerRuns());
  EXPECT_TRUE(watch.Watching());

  ports.rig.ClearWritten();
  ports.rig.FeedText(0, "FA00007074000;");
  ASSERT_TRUE(FireWatch());
  EXPECT_EQ(ports.rig.WrittenText(1), "FA007074000;");
  EXPECT_EQ(ports.rig.TraceText(2), "sleep10 FE FE 00 6E 00 00 40 07 07 00 FD");  // after the fan-out wait
  EXPECT_EQ(ports.rig.WrittenText(0), "");  // never polled
  EXPECT_FALSE(TimerRuns());
  EXPECT_TRUE(watch.Watching());
}

TEST_F(PollTimerSleepTest, SilentKenwoodReadRigIsPolledAsYaesu3) {
  UseRig(0, kKindKenwood, /*read=*/true);
  cycle.UpdatePollTimer(0);
  ASSERT_TRUE(Tick());
  ports.rig.ClearWritten();
  int ticks = 0;
  while (ports.rig.WrittenText(0).empty() && ticks < 1000) {
    ASSERT_TRUE(Tick());
    ++ticks;
  }
  EXPECT_EQ(ports.rig.WrittenText(0), "FA;MD;DA;");
  EXPECT_GT(ticks, 100);  // it was given its while
  EXPECT_TRUE(TimerRuns());
  EXPECT_FALSE(watch.Watching());
  ports.rig.FeedText(0, "FA00007074000;");
  ASSERT_TRUE(Tick());
  EXPECT_EQ(state.currentFreq, "7.074000");
  EXPECT_TRUE(TimerRuns());  // polled from now on
}


}  // namespace
}  // namespace tavro
