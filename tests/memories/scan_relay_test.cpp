// The scan end to end through the poll cycle: each step the panel shows reaches a YAESU3 follower
// as its frequency command, and a YAESU3 read rig is told which way the scan moves instead of
// being asked for its frequency.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "fake_scan_panel.h"
#include "memories/memory_scan.h"
#include "support/poll_cycle_fixture.h"

namespace tavro {
namespace {

using ::testing::ElementsAre;

// The poll cycle's view of a panel whose frequency the scan drives.
class ScannedPanelLink final : public IPanelLink {
 public:
  ScannedPanelLink(testing::FakeScanPanel& panel, const MemoryScan& scan) : m_panel(panel), m_scan(scan) {}
  void ShowRigState(const std::string&, const std::string&) override {}
  void ShowMode(const std::string&) override {}
  void SetFrequencyFromText(const std::string& freq) override { m_panel.SetFrequencyFromText(freq); }
  std::string DisplayText() const override { return m_panel.display; }
  bool Dragging() const override { return false; }
  int LastDragSteps() const override { return 0; }
  bool UpRepeat() const override { return false; }
  bool DownRepeat() const override { return false; }
  bool ScanRunning() const override { return m_scan.Running(); }
  int ScanDirection() const override { return m_scan.Direction(); }

 private:
  testing::FakeScanPanel& m_panel;
  const MemoryScan& m_scan;
};

class ScanRelayTest : public testing::PollCycleFixture {
 protected:
  ScanRelayTest() {
    UseRig(0, kKindYaesu3, /*read=*/true);
    UseRig(1, kKindYaesu3);
    panel.link = &state;
    panel.ScanStep(2000);
  }

  // What the rig in `slot` was sent since the last call.
  std::string Sent(int slot) {
    const std::string all = ports.rig.WrittenText(slot);
    std::string fresh = all.substr(m_seen[static_cast<std::size_t>(slot)]);
    m_seen[static_cast<std::size_t>(slot)] = all.size();
    return fresh;
  }

  testing::FakeScanPanel panel;
  MemoryBands bands;
  MemoryScan scan{panel, bands, timers};
  ScannedPanelLink panelLink{panel, scan};
  AbsentHamlogLink hamlogLink;
  RigLinkEnvironment env{rows, state, panelLink};
  RigDialects dialects{ports, pacer, env};
  PollCycle cycle{Links(dialects, panelLink, hamlogLink)};
  std::array<std::size_t, kRigCount> m_seen{};
};

TEST_F(ScanRelayTest, ThreeMemoriesReachTheFollowerStepByStepAndTheReadRigIsToldTheDirection) {
  panel.Memory(0, "    7.000000");
  panel.Memory(1, "    7.040000");
  panel.Memory(2, "   14.000000");
  panel.display = "   14.074000";
  panel.panelFreq = 1407400;

  std::vector<std::string> follower;
  std::vector<std::string> readRig;
  std::vector<int> directions;
  auto pollOnce = [&] {
    RunTick(cycle);
    follower.push_back(Sent(1));
    readRig.push_back(Sent(0));
    directions.push_back(state.tuneDirection);
  };

  scan.OnScanButton();  // 7.000000
  pollOnce();
  while (timers.IsRunning(kScanTimerId)) {
    timers.Fire(kScanTimerId);
    pollOnce();
  }

  EXPECT_THAT(follower, ElementsAre("FA007000000;", "FA007020000;", "FA007040000;",
                                    "",  // end of the first segment: nothing new
                                    "FA014000000;",
                                    ""));  // pass over
  // Before the first step the scan has no direction and the read rig is asked for its
  // frequency; while the scan climbs it is told "up" and not asked, and after the stop it is asked
  // again. As the panel's news, every step also goes to the read rig itself.
  EXPECT_THAT(directions, ElementsAre(0, 1, 1, 1, 1, 0));
  EXPECT_THAT(readRig, ElementsAre("FA;FA007000000;", "FA007020000;", "FA007040000;", "", "FA014000000;", "FA;"));
}

}  // namespace
}  // namespace tavro
