// The bridge at rest: with a quiet ICOM read rig its poll timer sleeps, and what breaks the quiet
// (a report on the line, a request from the panel's side, a radio that goes away) is still
// handled as before. Real serial slots on pseudo-terminals, the Qt event loop, simulated radios.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bridge_harness.h"

namespace tavro::testing {
namespace {

using rigsim::RigKind;

std::vector<BridgeRun::Rig> IcomReadYaesu3Following() {
  return {{RigKind::kIcom, true, "", 14'074'000, "USB"}, {RigKind::kYaesu3, false, "", 7'000'000, "LSB"}};
}

PollCycle& Cycle(BridgeRun& run) { return *run.Bridge().Page().Poll(); }

// Runs until the bridge has relayed the read rig's answers to the question it is asked when its
// port opens (so nothing of them is still on its way), then until the timer has gone to sleep.
void WaitUntilRelayingAndAsleep(BridgeRun& run) {
  ASSERT_TRUE(run.WaitForStartupAnswers());
  ASSERT_TRUE(RunUntil([&] { return run.Sim(1).FrequencyHz() == 14'074'000 && run.Sim(1).Mode() == "USB"; }))
      << run.Sim(1).FrequencyHz() << " " << run.Sim(1).Mode();
  ASSERT_TRUE(RunUntil([&] { return !Cycle(run).Awake() && !Cycle(run).TickInFlight(); }));
}

TEST(QuietIcomReadRig, SleepsThroughTheQuietAndRelaysTheReportThatEndsIt) {
  BridgeRun run(IcomReadYaesu3Following());
  WaitUntilRelayingAndAsleep(run);
  const std::size_t linesBefore = run.Lines().size();
  const std::size_t readerHeard = run.Sim(0).Commands().size();
  const std::size_t followerHeard = run.Sim(1).Commands().size();

  // A long quiet spell, as long as 300 passes of the event loop through a check every 5 ms, not
  // as a time: a timer that ran would have had as many chances to tick, however slow the machine.
  bool wokeMeanwhile = false;
  int passes = 0;
  ASSERT_TRUE(RunUntil(
      [&] {
        wokeMeanwhile = wokeMeanwhile || Cycle(run).Awake() || Cycle(run).TickInFlight();
        return ++passes >= 300;
      },
      60s));
  EXPECT_FALSE(wokeMeanwhile);
  EXPECT_EQ(run.Lines().size(), linesBefore);
  // Neither rig was asked or sent anything.
  EXPECT_EQ(run.Sim(0).Commands().size(), readerHeard);
  EXPECT_EQ(run.Sim(1).Commands().size(), followerHeard);

  run.Sim(0).SetMode("CW");
  run.Sim(0).SetFrequency(21'074'000);
  ASSERT_TRUE(RunUntil([&] { return run.Sim(1).FrequencyHz() == 21'074'000 && run.Sim(1).Mode() == "CW"; }))
      << run.Sim(1).FrequencyHz() << " " << run.Sim(1).Mode();
  EXPECT_TRUE(RunUntil([&] { return !Cycle(run).Awake(); }));
  EXPECT_THAT(run.CommandTexts(0, "set-"), ::testing::IsEmpty());
}

TEST(QuietIcomReadRig, RequestWrittenWhileAsleepReachesEveryRig) {
  BridgeRun run(IcomReadYaesu3Following());
  WaitUntilRelayingAndAsleep(run);

  RigLinkState& state = run.Bridge().Page().State();
  state.currentFreq = "3.573000";
  state.RequestChange();
  EXPECT_TRUE(RunUntil([&] { return run.Sim(0).FrequencyHz() == 3'573'000 && run.Sim(1).FrequencyHz() == 3'573'000; }))
      << run.Sim(0).FrequencyHz() << " " << run.Sim(1).FrequencyHz();
  EXPECT_TRUE(RunUntil([&] { return !Cycle(run).Awake(); }));
}

// A line whose far end has gone is a lost rig: the bridge stops listening to it, keeps relaying for
// the rigs that remain and goes back to sleep.
TEST(QuietIcomReadRig, ThatVanishesIsLostAndTheOthersGoOn) {
  BridgeRun run(IcomReadYaesu3Following());
  WaitUntilRelayingAndAsleep(run);
  run.Vanish(0);
  EXPECT_TRUE(RunUntil([&] { return run.Bridge().Page().Health()->State(0) == PortState::Lost; }));

  RigLinkState& state = run.Bridge().Page().State();
  state.currentFreq = "10.136000";
  state.RequestChange();
  EXPECT_TRUE(RunUntil([&] { return run.Sim(1).FrequencyHz() == 10'136'000; })) << run.Sim(1).FrequencyHz();
  EXPECT_TRUE(RunUntil([&] { return !Cycle(run).Awake(); }));
}

}  // namespace
}  // namespace tavro::testing
