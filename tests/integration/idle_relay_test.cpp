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

// Runs until the bridge relays, turning the ICOM dial until a report gets through (reports sent
// before the bridge opened the line are lost), then until its timer has gone to sleep.
void WaitUntilRelayingAndAsleep(BridgeRun& run) {
  bool relayed = false;
  for (int attempt = 1; attempt <= 20 && !relayed; ++attempt) {
    const std::int64_t hz = 14'000'000 + attempt * 100;
    run.Sim(0).SetFrequency(hz);
    relayed = RunUntil([&] { return run.Sim(1).FrequencyHz() == hz; }, 1s);
  }
  ASSERT_TRUE(relayed);
  ASSERT_TRUE(RunUntil([&] { return !Cycle(run).Awake(); }));
}

TEST(QuietIcomReadRig, SleepsThroughTheQuietAndRelaysTheReportThatEndsIt) {
  BridgeRun run(IcomReadYaesu3Following());
  WaitUntilRelayingAndAsleep(run);
  const std::size_t linesBefore = run.Lines().size();

  // A long quiet spell: the event loop runs, the timer stays asleep.
  bool wokeMeanwhile = false;
  RunUntil([&] {
    wokeMeanwhile = wokeMeanwhile || Cycle(run).Awake();
    return false;
  }, 1500ms);
  EXPECT_FALSE(wokeMeanwhile);
  EXPECT_EQ(run.Lines().size(), linesBefore);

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
