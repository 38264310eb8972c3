// The remote panel inside the running bridge: the mode button lit at the last close is asked of
// every rig at start-up, and a mode the read rig reports is learnt onto a free button and kept in
// section "DialScan" when the bridge stops.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bridge_harness.h"
#include "platform/profile_file.h"

namespace tavro::testing {
namespace {

using rigsim::RigKind;

TEST(PanelInTheBridge, RestoresTheLitModeAndLearnsTheReadRigsMode) {
  BridgeRun run({{RigKind::kIcom, true, "", 14'074'000, "USB"}, {RigKind::kYaesu3, false, "", 7'000'000, "LSB"}},
                "[DialScan]\nFDisp=\"   14.074000\"\nMODE_BTN_STR1=CW\nMODE_BTN_STR2=USB\nMODE_BTN_SEL=0\n");

  // Nobody else has news yet: the restored choice goes out to the follower.
  ASSERT_TRUE(RunUntil([&] { return run.Sim(1).Mode() == "CW"; })) << run.Sim(1).Mode();
  // The read rig was sent the choice too, then asked for its state: the knob is turned once the
  // simulated radio has taken those, as a real one would have long before.
  ASSERT_TRUE(run.WaitForCommand(0, "read-mode")) << ::testing::PrintToString(run.CommandTexts(0, ""));

  run.Sim(0).SetMode("FM");
  ASSERT_TRUE(RunUntil([&] { return run.Sim(1).Mode() == "FM"; })) << run.Sim(1).Mode();
  run.Bridge().Stop();

  const ProfileFile saved(run.SettingsPath());
  EXPECT_EQ(saved.GetString("DialScan", "MODE_BTN_STR1", "?"), "CW");
  EXPECT_EQ(saved.GetString("DialScan", "MODE_BTN_STR2", "?"), "USB");
  EXPECT_EQ(saved.GetString("DialScan", "MODE_BTN_STR3", "?"), "FM");
  EXPECT_EQ(saved.GetInt("DialScan", "MODE_BTN_SEL", -1), 2);
  EXPECT_EQ(saved.GetString("DialScan", "FDisp", "?"), "   14.074000");
}

}  // namespace
}  // namespace tavro::testing
