// The memories and the scan on the real panel logic: what reaches the rig link, what stops the
// scan, and what the poll cycle reads of it through the panel.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "memories/memory_panel.h"
#include "protocols/rig_row.h"
#include "riglink/poll_cycle.h"
#include "support/fakes.h"

namespace tavro {
namespace {

// `held` is public so that a test can change the keys between two clicks; the memories keep using
// the same object.
class HeldKeys final : public IKeyState {
 public:
  KeyModifiers Modifiers() const override { return held; }
  KeyModifiers held;
};

class MemoryPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panel.AttachLink(&state);
    PanelSettings settings;
    // The last entry belongs to the Scan column. Row 3 selects both its 20 kHz step and the fourth
    // interval below, 40 ms, which differs from the other rows so that a wrong row would show.
    settings.stepRow = {1, 1, 1, 3};  // scan in 20 kHz steps
    settings.interval = {5, 50, 100, 40, 500};
    panel.Initialize(settings);
    memories.SetChangeListener([this] { ++changes; });
    MemoryControls& c = memories.Controls();
    c.captions[0] = "    7.000000";
    c.captions[1] = "    7.100000";
    c.captions[2] = "   14.000000";
    c.ticked[0] = c.ticked[1] = c.ticked[2] = true;
  }

  // Destruction runs in reverse order, so `memories` goes before the panel, keys and timers it was
  // given, and the panel goes before the link state whose address it holds.
  testing::FakeTimers timers;
  RigLinkState state;
  CMyProjectDlg panel{timers};
  HeldKeys keys;
  CMemoryPanel memories{panel, timers, keys};
  int changes = 0;
};

TEST_F(MemoryPanelTest, ScanStepsReachTheRigLinkAtTheScanColumnsInterval) {
  memories.Scan().OnScanButton();
  EXPECT_EQ(state.currentFreq, "    7.000000");
  EXPECT_EQ(panel.Source(), StepSource::Scan);
  // The 40 ms come from row 3 of the intervals, the row of the 20 kHz step.
  EXPECT_EQ(timers.timers.at(kScanTimerId).period, std::chrono::milliseconds(40));
  EXPECT_STREQ(memories.Scan().ScanCaption(), "ｽｷｬﾝ中");
  EXPECT_GT(changes, 0);

  ASSERT_TRUE(timers.Fire(kScanTimerId));
  // One step is 2000 units of 10 Hz: 700000 becomes 702000, and the link text, the panel and the
  // dial must agree on it.
  EXPECT_EQ(state.currentFreq, "    7.020000");
  EXPECT_EQ(panel.PanelFreq(), 702000);
  EXPECT_EQ(panel.Dial().Freq(), 702000);
}

TEST_F(MemoryPanelTest, ThePollCycleReadsTheScansDirectionThroughThePanel) {
  // Swapping the first two captions makes the first segment run downwards, so the first tick goes
  // from 7.100000 to 7.080000.
  memories.Controls().captions[0] = "    7.100000";
  memories.Controls().captions[1] = "    7.000000";
  EXPECT_EQ(TuneDirectionFor(kKindYaesu3, panel), 0);
  memories.Scan().OnScanButton();
  EXPECT_TRUE(panel.ScanRunning());
  EXPECT_EQ(TuneDirectionFor(kKindYaesu3, panel), 0);  // no step yet

  timers.Fire(kScanTimerId);
  EXPECT_EQ(TuneDirectionFor(kKindYaesu3, panel), 2);  // down
  // The same scan direction, -1, reads as 2 for one rig kind and as 0 for the other, so the result
  // depends on the kind as well as on the scan.
  EXPECT_EQ(TuneDirectionFor(kKindIcom, panel), 0);

  memories.Scan().OnScanButton();
  EXPECT_FALSE(panel.ScanRunning());
  EXPECT_EQ(TuneDirectionFor(kKindYaesu3, panel), 0);
}

TEST_F(MemoryPanelTest, EveryTuningActionOfTheOperatorStopsTheScan) {
  const std::vector<std::pair<const char*, std::function<void()>>> actions = {
      {"Down press", [this] { panel.StartRepeat(MouseButton::Left); }},
      {"Up press in the click pad", [this] { panel.OnPadPress(MouseButton::Right); }},
      {"wheel notch", [this] { panel.OnWheel(kWheelNotch, true); }},
      {"press on the dial's ring",
       [this] {
         // The dial needs a size before it can tell where a press lands. In a 200 by 200 square
         // the centre is (100, 100), so (170, 100) is 70 to the right of it, on the ring.
         panel.Dial().SetClientRect({0, 0, 200, 200});
         EXPECT_EQ(panel.Dial().OnLeftButtonDown(170, 100), DialPress::DragStarted);
         panel.Dial().OnLeftButtonUp();
       }},
  };
  for (const auto& [name, act] : actions) {
    SCOPED_TRACE(name);
    // The Down and Up actions start a repeat. It is ended here so that one round's held button
    // does not reach into the next round's scan.
    panel.EndRepeat();
    memories.Scan().OnScanButton();
    ASSERT_TRUE(memories.Scan().Running());
    act();
    EXPECT_FALSE(memories.Scan().Running());
    EXPECT_EQ(memories.Scan().State(), ScanState::Idle);
    EXPECT_FALSE(timers.IsRunning(kScanTimerId));
    EXPECT_STREQ(memories.Scan().ScanCaption(), "ｽｷｬﾝ開始");
  }
}

TEST_F(MemoryPanelTest, RecallShowsEveryDigitAndCtrlClickStoresTheDisplay) {
  // The final 10 Hz is what matters: the 100 Hz step of row 1 would cut this to 14.074000.
  memories.Controls().captions[5] = "   14.074010";
  memories.Buttons().OnMemoryClicked(5);
  EXPECT_EQ(panel.Source(), StepSource::External);
  EXPECT_EQ(state.currentFreq, "   14.074010");

  keys.held.ctrl = true;
  memories.Buttons().OnMemoryClicked(7);
  EXPECT_EQ(memories.Controls().captions[7], "   14.074010");
  EXPECT_EQ(memories.Bands().Index(7), 6);
}

TEST_F(MemoryPanelTest, DestroyEndsTheTickAndTheBandWait) {
  memories.OnBandWaitClicked(true);
  // The panel is put in 20 m, so the start at 7.000000 changes band and arms the band wait.
  panel.SetPanelFreq(1407400);
  memories.Scan().OnScanButton();
  ASSERT_TRUE(timers.IsRunning(kBandWaitTimerId));

  // Ending the scan is not enough here, since an ordinary stop lets a band wait run out by itself.
  // Destroy has to end both timers.
  memories.Destroy();
  EXPECT_FALSE(timers.IsRunning(kScanTimerId));
  EXPECT_FALSE(timers.IsRunning(kBandWaitTimerId));
  EXPECT_FALSE(panel.ScanRunning());
}

}  // namespace
}  // namespace tavro
