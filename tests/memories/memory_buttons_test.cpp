// The memory buttons and check boxes: recall, store and empty, "全", and how each stops a
// running scan or leaves it alone.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "fake_scan_panel.h"
#include "memories/memories.h"
#include "support/fakes.h"

namespace tavro {
namespace {

using testing::FakeKeys;
using testing::FakeScanPanel;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Members are built in the order they are declared, so the panel, keys, timers and bands must
// stand above the scan and the buttons that are constructed from them. Moving `scan` or `buttons`
// up would hand them objects whose lifetime has not begun.
class MemoryButtonsTest : public ::testing::Test {
 protected:
  // The modifiers are set before the click because the buttons take them from the key state, not
  // from an argument. Every click sets both, so nothing held for an earlier click carries over.
  void Click(int slot, bool ctrl = false, bool shift = false) {
    keys.held = {ctrl, shift};
    buttons.OnMemoryClicked(slot);
  }
  // A scan over memories 0 and 1, running.
  void StartScan() {
    panel.Memory(0, "    7.000000");
    panel.Memory(1, "    7.100000");
    // The step is in 10 Hz units: 2000 is 20 kHz, so the first tick after the start shows
    // 7.020000. Tests below rely on that number to see that the scan went on.
    panel.ScanStep(2000);
    scan.OnScanButton();
    // A failed ASSERT leaves only this helper, and the calling test would still run on.
    ASSERT_EQ(scan.State(), ScanState::Scanning);
  }

  FakeScanPanel panel;
  FakeKeys keys;
  testing::FakeTimers timers;
  MemoryBands bands;
  MemoryScan scan{panel, bands, timers};
  MemoryButtons buttons{panel, bands, scan, keys};
};

// `panelFreq` is in 10 Hz units, so 14.074010 MHz is 1407401. `display` serves twice: as the text
// handed to the panel's recall and as what the panel shows afterwards.
struct RecallCase {
  const char* name;
  std::string caption;
  std::int64_t panelFreq;
  std::string display;
  int band;
};

class MemoryRecall : public MemoryButtonsTest, public ::testing::WithParamInterface<RecallCase> {};

TEST_P(MemoryRecall, TunesThePanelToTheCaptionAsAnExternalFrequency) {
  const RecallCase& c = GetParam();
  panel.stepSource = StepSource::Dial;
  panel.step[0] = 2000;  // the dial's 20 kHz step would cut the display; a recall shows every digit
  panel.Memory(2, c.caption, false);

  Click(2);

  EXPECT_EQ(panel.stepSource, StepSource::External);
  // The panel must get the caption in display form, not as stored, because it reads fixed columns.
  // The fake would take a raw "7.074" as 7 MHz plus 7 units, 700007, instead of 707400.
  EXPECT_THAT(panel.fromText, ElementsAre(c.display));
  EXPECT_EQ(panel.panelFreq, c.panelFreq);
  EXPECT_EQ(panel.display, c.display);
  EXPECT_EQ(bands.Index(2), c.band);
}

INSTANTIATE_TEST_SUITE_P(
    Captions, MemoryRecall,
    ::testing::Values(RecallCase{"Ft8On20m", "   14.074010", 1407401, "   14.074010", 6},
                      RecallCase{"At136kHz", "    0.136000", 13600, "    0.136000", 0},
                      RecallCase{"At10450MHz", "10450.000000", 1045000000, "10450.000000", 18},
                      // A caption is read one way only: the band it is found in is where it tunes.
                      RecallCase{"HexadecimalIn40m", "0x7", 700000, "    7.000000", 4},
                      RecallCase{"ExponentIn20m", "1.4e1", 1400000, "   14.000000", 6},
                      RecallCase{"ShortForm", "7.074", 707400, "    7.074000", 4}),
    [](const auto& info) { return std::string(info.param.name); });

// Captions come from the settings file and may hold anything.
class BadCaptionRecall : public MemoryButtonsTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(BadCaptionRecall, ChangesNothingButTheSlotsBand) {
  panel.Memory(5, GetParam(), false);
  panel.stepSource = StepSource::DownUp;
  // The slot starts with a real band index, so finding kNoBand afterwards proves that the click
  // looked the caption up and overwrote the old value.
  bands.SetIndex(5, 4);

  Click(5);

  EXPECT_EQ(bands.Index(5), kNoBand);
  EXPECT_EQ(panel.stepSource, StepSource::DownUp);
  EXPECT_EQ(panel.panelFreq, 700000);
  EXPECT_THAT(panel.fromText, IsEmpty());
  EXPECT_THAT(panel.handedOn, IsEmpty());
}

// The texts fail in different ways: blank, not a number, negative, too large, or, like 8.000000, a
// good number that lies in no band. The very long ones check that length alone does no harm to the
// panel's state.
INSTANTIATE_TEST_SUITE_P(Captions, BadCaptionRecall,
                         ::testing::Values("", "   ", "abc", "    8.000000", "   -7.100000", "-0.136",
                                           "1e300", "99999999999999999999999", "nan",
                                           "7" + std::string(4000, '9'), std::string(70000, ' ') + "x"));

TEST_F(MemoryButtonsTest, CtrlClickStoresTheDisplayAndCtrlShiftClickEmptiesIt) {
  // Only the text is set and the panel frequency stays at 700000, so a stored 14.074000 can only
  // have come from the display.
  panel.display = "   14.074000";

  Click(3, /*ctrl=*/true);
  EXPECT_EQ(panel.captions[3], "   14.074000");
  EXPECT_EQ(bands.Index(3), 6);

  Click(3, /*ctrl=*/true, /*shift=*/true);
  EXPECT_EQ(panel.captions[3], "");
  EXPECT_EQ(bands.Index(3), 6);  // emptying leaves the band to the next lookup
  EXPECT_THAT(panel.fromText, IsEmpty());
}

TEST_F(MemoryButtonsTest, CtrlClickRefusesADisplayOutsideEveryBandWithoutAMessage) {
  panel.Memory(3, "    7.050000", false);
  // Band 4 fits the old caption. After the refusal the caption is still there but the slot's band
  // is kNoBand, so the two no longer agree until the next lookup.
  bands.SetIndex(3, 4);
  panel.display = "    8.000000";

  Click(3, /*ctrl=*/true);

  EXPECT_EQ(panel.captions[3], "    7.050000");
  EXPECT_EQ(bands.Index(3), kNoBand);
}

TEST_F(MemoryButtonsTest, ShiftAloneRecalls) {
  panel.Memory(1, "    7.050000", false);

  Click(1, /*ctrl=*/false, /*shift=*/true);

  EXPECT_EQ(panel.panelFreq, 705000);
  EXPECT_EQ(panel.captions[1], "    7.050000");
}

TEST_F(MemoryButtonsTest, CtrlClickOnAScannedMemoryStopsTheScanBeforeStoring) {
  StartScan();
  // This has to follow the start, which tunes to memory 0 and would put 7.000000 back on the
  // display.
  panel.display = "    7.040000";

  Click(1, /*ctrl=*/true);

  EXPECT_EQ(scan.State(), ScanState::Idle);
  EXPECT_FALSE(timers.IsRunning(kScanTimerId));
  EXPECT_STREQ(scan.ScanCaption(), "ｽｷｬﾝ開始");
  EXPECT_EQ(panel.captions[1], "    7.040000");
}

TEST_F(MemoryButtonsTest, CtrlShiftClickOnAScannedMemoryStopsTheScanToo) {
  StartScan();

  Click(0, /*ctrl=*/true, /*shift=*/true);

  EXPECT_EQ(scan.State(), ScanState::Idle);
  EXPECT_EQ(panel.captions[0], "");
}

TEST_F(MemoryButtonsTest, CtrlClickOnAnUntickedMemoryStoresAndTheScanGoesOn) {
  StartScan();
  panel.display = "   14.074000";

  Click(7, /*ctrl=*/true);

  EXPECT_EQ(panel.captions[7], "   14.074000");
  EXPECT_EQ(scan.State(), ScanState::Scanning);
  // The tick steps from the scan's own frequency, 7.000000 plus 20 kHz, and takes no notice of the
  // display text set above.
  ASSERT_TRUE(timers.Fire(kScanTimerId));
  EXPECT_EQ(panel.display, "    7.020000");
}

TEST_F(MemoryButtonsTest, RecallDuringAScanLeavesItRunning) {
  StartScan();
  panel.Memory(8, "   14.074000", false);

  Click(8);

  EXPECT_EQ(panel.display, "   14.074000");
  EXPECT_EQ(scan.State(), ScanState::Scanning);
  ASSERT_TRUE(timers.Fire(kScanTimerId));
  EXPECT_EQ(panel.display, "    7.020000");  // the scan carries on from its own place
}

TEST_F(MemoryButtonsTest, AllTicksExactlyTheFilledMemoriesAndClearsThemAgain) {
  panel.Memory(0, "    7.000000", false);
  panel.Memory(2, "   14.000000", false);
  panel.Memory(5, "   21.000000", false);
  panel.ticked[7] = true;  // empty, so "全" clears it

  buttons.OnAllClicked(true);
  EXPECT_TRUE(panel.all);
  // Slots 0, 2 and 5 have captions and get their ticks. Slot 7 loses its tick, so the click writes
  // every box and does not just add ticks to the filled ones.
  EXPECT_THAT(panel.ticked, ElementsAre(true, false, true, false, false, true, false, false, false, false));

  buttons.OnAllClicked(false);
  EXPECT_FALSE(panel.all);
  EXPECT_THAT(panel.ticked, ::testing::Each(false));
}

TEST_F(MemoryButtonsTest, AllStopsARunningScan) {
  StartScan();

  buttons.OnAllClicked(true);

  EXPECT_EQ(scan.State(), ScanState::Idle);
  EXPECT_THAT(panel.ticked, ElementsAre(true, true, false, false, false, false, false, false, false, false));
}

TEST_F(MemoryButtonsTest, AMemoryBoxClickStopsTheScanAndClearsAll) {
  StartScan();
  panel.all = true;

  // The second argument is the box's new state, which the handler writes to the panel itself, as
  // the check of `ticked[1]` shows.
  buttons.OnMemoryBoxClicked(1, false);

  EXPECT_EQ(scan.State(), ScanState::Idle);
  EXPECT_FALSE(panel.ticked[1]);
  EXPECT_FALSE(panel.all);
  // Slots 2 to 9 were unticked and so locked during the scan. The stop has to release them too,
  // not just the clicked one.
  EXPECT_THAT(testing::BoxesEnabled(scan), ::testing::Each(true));
}

TEST_F(MemoryButtonsTest, AMemoryBoxClickWhileIdleOnlyClearsAll) {
  panel.all = true;

  buttons.OnMemoryBoxClicked(4, true);

  EXPECT_TRUE(panel.ticked[4]);
  EXPECT_FALSE(panel.all);
  EXPECT_EQ(scan.State(), ScanState::Idle);
  EXPECT_EQ(timers.starts[kScanTimerId], 0);
}

}  // namespace
}  // namespace tavro
