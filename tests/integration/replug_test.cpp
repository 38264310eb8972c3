// A follower on an adapter that is pulled and plugged back while the bridge runs, end to end: the
// bridge as `tavro --headless` runs it, simulated radios on pseudo-terminals behind links.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "integration/bridge_harness.h"

namespace tavro::testing {
namespace {

using rigsim::RigKind;

TEST(ReplugFollower, ThreeTimesEndsOnTheReadRigsFrequencyAndMode) {
  BridgeRun run({{RigKind::kIcom, true, "", 14'000'000, "USB"}, {RigKind::kYaesu3, false, "", 7'000'000, "LSB"}});
  std::vector<std::string> notices;
  PortHealth& health = *run.Bridge().Page().Health();
  health.SetNoticeListener([&](const PortNotice& notice) { notices.push_back(PortNoticeText(notice)); });
  ASSERT_TRUE(run.WaitForStartupAnswers());
  run.Sim(0).SetMode("CW");
  run.Sim(0).SetFrequency(14'010'000);
  ASSERT_TRUE(RunUntil([&] { return run.Sim(1).FrequencyHz() == 14'010'000 && run.Sim(1).Mode() == "CW"; }));

  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const std::int64_t freqHz = 14'020'000 + 1'000 * round;
    run.Vanish(1);
    // The read rig moves while the follower is away; relaying it finds the follower gone.
    run.Sim(0).SetFrequency(freqHz);
    ASSERT_TRUE(RunUntil([&] { return health.State(1) == PortState::Lost; }));
    run.Replug(1);  // back on 7 MHz LSB, as a radio switched off and on may be
    ASSERT_TRUE(RunUntil([&] { return health.State(1) == PortState::Open; }));
    EXPECT_TRUE(RunUntil([&] { return run.Sim(1).FrequencyHz() == freqHz && run.Sim(1).Mode() == "CW"; }))
        << run.Sim(1).FrequencyHz() << " " << run.Sim(1).Mode();
  }
  run.Sim(0).SetFrequency(21'074'000);
  EXPECT_TRUE(RunUntil([&] { return run.Sim(1).FrequencyHz() == 21'074'000; })) << run.Sim(1).FrequencyHz();

  ASSERT_EQ(notices.size(), 6u);
  for (std::size_t i = 0; i < notices.size(); i += 2) {
    EXPECT_EQ(notices[i].rfind("Rig2: COM2 lost (" + run.Bridge().Page().Health()->Fault(1).path, 0), 0u)
        << notices[i];
    EXPECT_EQ(notices[i + 1], "Rig2: COM2 back");
  }
  EXPECT_TRUE(run.Messages().messages.empty());
}

}  // namespace
}  // namespace tavro::testing
