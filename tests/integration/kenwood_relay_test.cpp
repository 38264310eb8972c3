// A Kenwood read rig end to end: the bridge on real serial slots, simulated TS-590s on
// pseudo-terminals, and YAESU3 and ICOM followers.

#include <algorithm>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bridge_harness.h"

namespace tavro::testing {
namespace {

using rigsim::RigKind;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Rigs are indexed in the order of this list, so Sim(0) is the reader and Sim(1) and Sim(2) the
// followers. Both followers start on 7 MHz LSB, unlike the reader's 14.074 MHz USB, so the first
// wait cannot be met by their initial state.
TEST(KenwoodReadRig, ItsPushedChangesReachAYaesu3AndAnIcomFollowerWithoutPolling) {
  BridgeRun run({{RigKind::kKenwood, true, "", 14'074'000, "USB"},
                 {RigKind::kYaesu3, false, "", 7'000'000, "LSB"},
                 {RigKind::kIcom, false, "", 7'000'000, "LSB"}});
  // Its state, asked once when its port opened, reaches both followers.
  ASSERT_TRUE(RunUntil([&] {
    return run.Sim(1).FrequencyHz() == 14'074'000 && run.Sim(2).FrequencyHz() == 14'074'000 &&
           run.Sim(1).Mode() == "USB" && run.Sim(2).Mode() == "USB";
  })) << run.Sim(1).FrequencyHz() << " " << run.Sim(2).FrequencyHz();

  // Mode and frequency are changed one after the other, so a follower may briefly hold only one of
  // the new values; the wait ends when both followers show both.
  run.Sim(0).SetMode("CW");
  run.Sim(0).SetFrequency(7'030'000);
  ASSERT_TRUE(RunUntil([&] {
    return run.Sim(1).FrequencyHz() == 7'030'000 && run.Sim(2).FrequencyHz() == 7'030'000 &&
           run.Sim(1).Mode() == "CW" && run.Sim(2).Mode() == "CW";
  })) << run.Sim(1).FrequencyHz() << " " << run.Sim(1).Mode() << ", " << run.Sim(2).FrequencyHz() << " "
      << run.Sim(2).Mode();

  // A change of frequency alone, with no mode change beside it to prompt the relay.
  run.Sim(0).SetFrequency(7'031'500);
  ASSERT_TRUE(RunUntil([&] { return run.Sim(1).FrequencyHz() == 7'031'500 && run.Sim(2).FrequencyHz() == 7'031'500; }));

  // Told to report once, asked its state once; never polled, never set.
  EXPECT_THAT(run.CommandTexts(0, "auto-info"), ElementsAre("auto-info 2"));
  EXPECT_THAT(run.CommandTexts(0, "read-status"), ElementsAre("read-status"));
  EXPECT_THAT(run.CommandTexts(0, "read-freq"), IsEmpty());
  // Checked last, so it covers the whole run: nothing relayed to the followers was sent back to
  // the reader as a set command.
  EXPECT_THAT(run.CommandTexts(0, "set-"), IsEmpty());
}

TEST(KenwoodReadRig, ThatRefusesAutoInformationIsPolledAndStillRelayed) {
  BridgeRun run({{RigKind::kKenwood, true, "", 21'074'000, "USB", /*dataModes=*/false, /*autoInfo=*/false},
                 {RigKind::kYaesu3, false, "", 7'000'000, "LSB"}});
  ASSERT_TRUE(RunUntil([&] { return run.Sim(1).FrequencyHz() == 21'074'000 && run.Sim(1).Mode() == "USB"; }));
  run.Sim(0).SetFrequency(21'080'000);  // heard only by asking
  ASSERT_TRUE(RunUntil([&] { return run.Sim(1).FrequencyHz() == 21'080'000; })) << run.Sim(1).FrequencyHz();
  // Only the presence of polls is checked, as their number depends on how long the waits took.
  EXPECT_THAT(run.CommandTexts(0, "read-freq"), ::testing::Not(IsEmpty()));
  EXPECT_THAT(run.CommandTexts(0, "set-"), IsEmpty());
}

TEST(KenwoodFollower, IsSetWithElevenDigitsAndTheDataFlag) {
  BridgeRun run({{RigKind::kIcom, true, "", 14'074'000, "USB"}, {RigKind::kKenwood, false, "", 7'000'000, "LSB"}});
  // Without this wait, a late start-up answer still carrying 14.074 MHz USB could arrive after the
  // changes below and overtake them.
  ASSERT_TRUE(run.WaitForStartupAnswers());
  ASSERT_TRUE(RunUntil([&] { return run.Sim(1).FrequencyHz() == 14'074'000 && run.Sim(1).Mode() == "USB"; }))
      << run.Sim(1).FrequencyHz() << " " << run.Sim(1).Mode();
  run.Sim(0).SetMode("FM");
  run.Sim(0).SetFrequency(29'600'000);
  ASSERT_TRUE(RunUntil([&] { return run.Sim(1).FrequencyHz() == 29'600'000 && run.Sim(1).Mode() == "FM"; }))
      << run.Sim(1).FrequencyHz() << " " << run.Sim(1).Mode();
  // The list also holds the sets from the start-up relay, so the expected entries are searched for
  // rather than matched against the whole list.
  const auto sets = run.CommandTexts(1, "set-");
  EXPECT_TRUE(std::find(sets.begin(), sets.end(), "set-freq 29600000") != sets.end());
  EXPECT_TRUE(std::find(sets.begin(), sets.end(), "set-data 0") != sets.end());  // out of any data mode
}

}  // namespace
}  // namespace tavro::testing
