// The memory scan on fake timers: whole tick sequences, band waits, pause, continuous passes,
// the step table, and what the scan does to the panel's controls.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_scan_panel.h"
#include "memories/memory_scan.h"
#include "support/fakes.h"

namespace tavro {
namespace {

using testing::FakeScanPanel;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::Each;
using ::testing::IsEmpty;

using namespace std::chrono_literals;

// What one start or tick left behind.
struct Tick {
  std::string display;
  // The slot number of the memory whose segment is being scanned, not a position among the ticked
  // ones. It is -1 when a start found nothing to scan.
  int current;
  // 1 is up, -1 is down, and 0 means that no step has been made yet or that there is nowhere to
  // step to.
  int direction;
  ScanState state;
  // The default lets expected values leave this out when no band wait is running.
  bool waiting = false;
  bool operator==(const Tick&) const = default;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of `Tick`. Without it
// a failed sequence would not print in readable form.
std::ostream& operator<<(std::ostream& os, const Tick& t) {
  return os << "{\"" << t.display << "\", entry " << t.current << ", dir " << t.direction << ", state "
            << static_cast<int>(t.state) << (t.waiting ? ", waiting" : "") << "}";
}

constexpr ScanState kIdle = ScanState::Idle;
constexpr ScanState kScanning = ScanState::Scanning;

class MemoryScanTest : public ::testing::Test {
 protected:
  // 2000 units of 10 Hz is 20 kHz, the step for every test that does not set its own.
  MemoryScanTest() { panel.ScanStep(2000); }

  // Reads the display from the panel and the rest from the scan, so a comparison covers both what
  // the operator sees and what the scan believes.
  Tick Now() const {
    return {panel.display, scan.CurrentEntry(), scan.Direction(), scan.State(), scan.BandWaitActive()};
  }
  Tick Start() {
    scan.OnScanButton();
    return Now();
  }
  // Fires the scan tick, which must be armed.
  Tick Fire() {
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(timers.Fire(kScanTimerId)) << "scan timer not armed";
    return Now();
  }
  // Starts, then ticks until the scan timer stops or `limit` ticks have passed.
  std::vector<Tick> RunPass(int limit = 50) {
    // The start is the first element, so a pass of n ticks gives n + 1 entries.
    std::vector<Tick> seen{Start()};
    // The limit ends the loop for a scan that never stops its own timer, such as a continuous one.
    while (timers.IsRunning(kScanTimerId) && limit-- > 0) {
      if (scan.BandWaitActive()) {
        // The scan timer goes on firing during a wait, so one such tick is recorded first and then
        // the wait is let run out. Each wait therefore shows up as two equal entries in the
        // expected sequences.
        seen.push_back(Fire());  // ignored while waiting
        EXPECT_TRUE(timers.Fire(kBandWaitTimerId));
      } else {
        seen.push_back(Fire());
      }
    }
    return seen;
  }

  FakeScanPanel panel;
  testing::FakeTimers timers;
  MemoryBands bands;
  MemoryScan scan{panel, bands, timers};
};

TEST_F(MemoryScanTest, TwoSegmentsAcrossABandAt20kHzWithoutBandWait) {
  panel.Memory(0, "    7.000000");
  panel.Memory(1, "    7.100000");
  panel.Memory(2, "   14.000000");

  // 7.100000 comes twice because reaching the end of a segment and moving on to the next memory
  // are separate ticks: the second changes the entry from 0 to 1 but not the frequency. The last
  // memory has nothing after it, so the tick after the jump ends the pass with direction 0.
  EXPECT_THAT(RunPass(), ElementsAre(Tick{"    7.000000", 0, 0, kScanning},
                                     Tick{"    7.020000", 0, 1, kScanning},
                                     Tick{"    7.040000", 0, 1, kScanning},
                                     Tick{"    7.060000", 0, 1, kScanning},
                                     Tick{"    7.080000", 0, 1, kScanning},
                                     Tick{"    7.100000", 0, 1, kScanning},
                                     Tick{"    7.100000", 1, 1, kScanning},  // end of segment 0
                                     Tick{"   14.000000", 2, 1, kScanning},  // jump to 20 m
                                     Tick{"   14.000000", 2, 0, kIdle}));    // pass over
  EXPECT_FALSE(scan.Running());
  EXPECT_EQ(timers.starts[kBandWaitTimerId], 0);
  EXPECT_STREQ(scan.ScanCaption(), "ｽｷｬﾝ開始");
  // Every new text reached the rig link once.
  EXPECT_THAT(panel.handedOn, ElementsAre("    7.020000", "    7.040000", "    7.060000", "    7.080000",
                                          "    7.100000", "   14.000000"));
}

TEST_F(MemoryScanTest, TwoSegmentsAcrossABandAt20kHzWithBandWait) {
  panel.Memory(0, "    7.000000");
  panel.Memory(1, "    7.100000");
  panel.Memory(2, "   14.000000");
  panel.bandWait = true;
  // The text is in seconds, so this is a wait of 2500 ms.
  panel.bandWaitText = "2.5";

  const std::vector<Tick> seen = RunPass();

  // The panel starts in 40 m, so the start does not wait; the jump to 20 m does, and the tick
  // during the wait changes nothing.
  EXPECT_THAT(seen, ElementsAre(Tick{"    7.000000", 0, 0, kScanning},
                                Tick{"    7.020000", 0, 1, kScanning},
                                Tick{"    7.040000", 0, 1, kScanning},
                                Tick{"    7.060000", 0, 1, kScanning},
                                Tick{"    7.080000", 0, 1, kScanning},
                                Tick{"    7.100000", 0, 1, kScanning},
                                Tick{"    7.100000", 1, 1, kScanning},
                                Tick{"   14.000000", 2, 1, kScanning, true},
                                Tick{"   14.000000", 2, 1, kScanning, true},
                                Tick{"   14.000000", 2, 0, kIdle}));
  // One wait for the whole pass: the move from memory 0 to memory 1 stays within 40 m and must not
  // start another.
  EXPECT_EQ(timers.starts[kBandWaitTimerId], 1);
  EXPECT_FALSE(scan.BandWaitActive());
  EXPECT_FALSE(timers.IsRunning(kBandWaitTimerId));
}

TEST_F(MemoryScanTest, DescendingSegmentStartsOnTheStepBelowAndNeverReachesAnOffGridMemory) {
  panel.Memory(0, "    7.074000");
  panel.Memory(1, "    7.000000");

  // The display is cut to whole 20 kHz steps: 707400 / 2000 is 353.7, and 353 steps give 706000,
  // shown as 7.060000. Three steps down then end exactly on 7.000000.
  EXPECT_THAT(RunPass(), ElementsAre(Tick{"    7.060000", 0, 0, kScanning},
                                     Tick{"    7.040000", 0, -1, kScanning},
                                     Tick{"    7.020000", 0, -1, kScanning},
                                     Tick{"    7.000000", 0, -1, kScanning},
                                     Tick{"    7.000000", 0, -1, kIdle}));
}

TEST_F(MemoryScanTest, OnlySlot9TickedDoesNotStart) {
  panel.Memory(9, "    7.000000");

  // The entry stays at -1 and the display keeps its text, so a refused start leaves the panel
  // where it was.
  EXPECT_EQ(Start(), (Tick{"    7.000000", -1, 0, kIdle}));
  EXPECT_FALSE(timers.IsRunning(kScanTimerId));
  EXPECT_FALSE(scan.Running());
  EXPECT_STREQ(scan.ScanCaption(), "ｽｷｬﾝ開始");
  EXPECT_THAT(testing::BoxesEnabled(scan), Each(true));
}

// Every slot filled here is ticked but unusable for a reason of its own. With none left the start
// must be refused before it touches the panel.
TEST_F(MemoryScanTest, NothingTickedOrOnlyZeroAndUntunableFrequenciesDoesNotStart) {
  panel.Memory(0, "", true);
  panel.Memory(1, "    0.000000", true);
  panel.Memory(2, "    0.0000004", true);  // 0.4 Hz: nothing once rounded
  panel.Memory(3, "   -7.100000", true);
  panel.Memory(4, "1e30", true);
  panel.Memory(5, "7" + std::string(5000, '0'), true);  // overlong: infinity
  panel.Memory(6, "nan", true);

  EXPECT_EQ(Start().state, kIdle);
  EXPECT_THAT(panel.handedOn, IsEmpty());
  // The display check alone could miss a retune that happens to give the same text, so the
  // frequency itself is compared as well.
  EXPECT_EQ(panel.panelFreq, 700000);
}

TEST_F(MemoryScanTest, MemoriesThePanelCannotTuneAreLeftOutOfThePass) {
  panel.Memory(0, "   -7.100000");
  panel.Memory(1, "    7.000000");
  panel.Memory(2, "99999.000000");
  panel.Memory(3, "    7.040000");

  // Slots 0 and 2 drop out, which makes 1 and 3 neighbours and a single segment. The entry shown
  // is still the slot number, 1.
  EXPECT_THAT(RunPass(), ElementsAre(Tick{"    7.000000", 1, 0, kScanning},
                                     Tick{"    7.020000", 1, 1, kScanning},
                                     Tick{"    7.040000", 1, 1, kScanning},
                                     Tick{"    7.040000", 1, 1, kIdle}));
  EXPECT_GE(panel.panelFreq, 0);
}

TEST_F(MemoryScanTest, OnlySlot3TunesToItAndStopsAtTheFirstTick) {
  panel.panelFreq = 1407400;
  panel.display = "   14.074000";
  panel.Memory(3, "    7.074000");

  // With one memory there is no segment to step through. The start still tunes to it, cut from
  // 7.074000 to 7.060000, and the first tick finds the pass over.
  EXPECT_EQ(Start(), (Tick{"    7.060000", 3, 0, kScanning}));
  EXPECT_EQ(Fire(), (Tick{"    7.060000", 3, 0, kIdle}));
  EXPECT_FALSE(timers.IsRunning(kScanTimerId));
}

TEST_F(MemoryScanTest, OnlySlot3WithContinuousTunesToItAgainAtEveryTick) {
  panel.Memory(3, "   14.074000");
  panel.continuous = true;

  EXPECT_EQ(Start(), (Tick{"   14.060000", 3, 0, kScanning}));
  for (int i = 0; i < 3; ++i) {
    // News from the radio moves the panel in between; the next tick takes it back.
    panel.SetFrequencyFromText("   14.200000");
    // 14.074000 is cut to 14.060000 by the 20 kHz step. Each tick is a restart of the pass, so it
    // tunes to the memory again instead of stepping on from 14.200000.
    EXPECT_EQ(Fire(), (Tick{"   14.060000", 3, 0, kScanning}));
    EXPECT_EQ(panel.stepSource, StepSource::Scan);
    EXPECT_TRUE(scan.Running());
  }
}

TEST_F(MemoryScanTest, ContinuousPassStartsAgainFromTheFirstMemory) {
  panel.Memory(0, "    7.000000");
  panel.Memory(4, "    7.040000");
  panel.continuous = true;

  std::vector<Tick> seen{Start()};
  for (int i = 0; i < 6; ++i) seen.push_back(Fire());

  // Two steps lead from 7.000000 to 7.040000 and the third tick is already the restart, with no
  // idle state in between. Six ticks therefore cover two rounds.
  EXPECT_THAT(seen, ElementsAre(Tick{"    7.000000", 0, 0, kScanning},
                                Tick{"    7.020000", 0, 1, kScanning},
                                Tick{"    7.040000", 0, 1, kScanning},
                                // The restart sets the direction back to none.
                                Tick{"    7.000000", 0, 0, kScanning},
                                Tick{"    7.020000", 0, 1, kScanning},
                                Tick{"    7.040000", 0, 1, kScanning},
                                Tick{"    7.000000", 0, 0, kScanning}));
  EXPECT_STREQ(scan.ScanCaption(), "ｽｷｬﾝ中");
}

TEST_F(MemoryScanTest, ContinuousRestartReadsTheMemoriesAsTheyAreNow) {
  panel.Memory(0, "    7.000000");
  panel.Memory(1, "    7.020000");
  panel.continuous = true;
  Start();
  Fire();  // 7.020000
  // The segment's end has been reached, so the next tick restarts the pass. It must read the
  // captions again and not use the table built at the first start.
  panel.captions[0] = "   14.000000";  // stored meanwhile, as a Ctrl+click on it would

  EXPECT_EQ(Fire(), (Tick{"   14.000000", 0, 0, kScanning}));
}

// A restart that finds nothing left to scan ends the scan for good: no tick is left armed behind
// an idle scan.
TEST_F(MemoryScanTest, ContinuousRestartWithNothingLeftToScanStopsTheTick) {
  panel.Memory(0, "    7.000000");
  panel.Memory(1, "    7.020000");
  panel.continuous = true;
  Start();
  Fire();  // 7.020000
  // The boxes stay ticked; the empty captions alone leave nothing to scan.
  panel.captions[0] = "";
  panel.captions[1] = "";

  EXPECT_EQ(Fire().state, kIdle);
  EXPECT_FALSE(scan.Running());
  EXPECT_FALSE(timers.IsRunning(kScanTimerId));
  EXPECT_STREQ(scan.ScanCaption(), "ｽｷｬﾝ開始");
}

TEST_F(MemoryScanTest, EveryChangeOfStatePauseOrBandWaitIsReported) {
  int reports = 0;
  scan.SetChangeListener([&] { ++reports; });
  // Starting from 20 m makes the first memory a change of band, which the band wait reports below
  // depend on.
  panel.panelFreq = 1407400;
  panel.Memory(0, "    7.000000");
  panel.Memory(1, "    7.100000");
  panel.bandWait = true;

  Start();  // Starting, band wait, Scanning
  // The exact number of reports during a start is left open. Later checks count from this value,
  // so they hold however many a start makes.
  const int started = reports;
  EXPECT_GE(started, 2);
  scan.OnPauseButton();
  EXPECT_EQ(reports, started + 1);
  ASSERT_TRUE(timers.Fire(kBandWaitTimerId));
  EXPECT_EQ(reports, started + 2);
  Fire();  // held by the pause: nothing changes
  EXPECT_EQ(reports, started + 2);
  scan.OnScanButton();  // the pause ends and the scan stops
  EXPECT_GT(reports, started + 2);
  EXPECT_FALSE(scan.Paused());
}

TEST_F(MemoryScanTest, EqualFrequenciesEndThePassAtTheFirstTick) {
  panel.Memory(0, "    7.050000");
  panel.Memory(1, "    7.050000");

  // 705000 lies between steps (352.5 of them), so 7.050000 shows as 7.040000. Equal ends give
  // direction 0, and the first tick has nowhere to go.
  EXPECT_THAT(RunPass(), ElementsAre(Tick{"    7.040000", 0, 0, kScanning},
                                     Tick{"    7.040000", 0, 0, kIdle}));
  EXPECT_EQ(scan.Table()[0].direction, 0);
}

TEST_F(MemoryScanTest, TwoMemoriesInNoBandScanAsOneSegment) {
  panel.Memory(0, "  100.000000");
  panel.Memory(1, "  100.040000");

  // Both memories have no band, and that counts as the same band: the scan steps from one to the
  // other instead of jumping.
  EXPECT_THAT(RunPass(), ElementsAre(Tick{"  100.000000", 0, 0, kScanning},
                                     Tick{"  100.020000", 0, 1, kScanning},
                                     Tick{"  100.040000", 0, 1, kScanning},
                                     Tick{"  100.040000", 0, 1, kIdle}));
}

TEST_F(MemoryScanTest, AMemoryInABandIsJumpedToFromOneInNone) {
  panel.Memory(0, "  100.000000");
  panel.Memory(1, "  145.000000");
  panel.Memory(2, "  145.040000");
  panel.bandWait = true;
  panel.bandWaitText = "1";

  // There are two waits. The panel starts in 40 m, so going to 100 MHz, in no band, is a change,
  // and so is the jump from there to 145 MHz. Each wait gives a doubled entry.
  EXPECT_THAT(RunPass(), ElementsAre(Tick{"  100.000000", 0, 0, kScanning, true},
                                     Tick{"  100.000000", 0, 0, kScanning, true},
                                     Tick{"  145.000000", 1, 1, kScanning, true},
                                     Tick{"  145.000000", 1, 1, kScanning, true},
                                     Tick{"  145.020000", 1, 1, kScanning},
                                     Tick{"  145.040000", 1, 1, kScanning},
                                     Tick{"  145.040000", 1, 1, kIdle}));
}

TEST_F(MemoryScanTest, ThePanelsMemoryBandsFollowTheStart) {
  panel.Memory(0, "    7.000000");
  panel.Memory(1, "   14.000000", false);
  panel.Memory(2, "  100.000000");
  // An old index that does not belong to 100 MHz; the start must replace it with kNoBand and not
  // leave it.
  bands.SetIndex(2, 5);

  Start();

  EXPECT_EQ(bands.Index(0), 4);
  EXPECT_EQ(bands.Index(1), 6);  // unticked memories are looked up as well
  EXPECT_EQ(bands.Index(2), kNoBand);
}

// `stepValue` is in 10 Hz units as the step column holds it, while `stepHz` is in hertz, so the
// two differ by a factor of ten wherever the value is in the table.
struct StepCase {
  const char* name;
  int stepValue;
  std::int64_t stepHz;
  std::chrono::milliseconds interval;
  std::string second;  // display after the first tick from 28.000000
};

class ScanStepTable : public MemoryScanTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(ScanStepTable, StepAndIntervalComeFromTheScanColumnsRow) {
  const StepCase& c = GetParam();
  panel.ScanStep(c.stepValue);
  // Five different intervals, so that the timer period tells which row was used.
  panel.interval = {11, 22, 33, 44, 55};
  panel.Memory(0, "   28.000000");
  panel.Memory(1, "   29.700000");

  Start();
  EXPECT_EQ(scan.StepHz(), c.stepHz);
  EXPECT_EQ(timers.timers.at(kScanTimerId).period, c.interval);
  // From 28.000000 even the largest step, 1 MHz, stays below the second memory at 29.700000, so
  // the first tick is a plain step in every case.
  EXPECT_EQ(Fire().display, c.second);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ScanStepTable,
    ::testing::Values(StepCase{"TenHertz", 1, 10, 11ms, "   28.000010"},
                      StepCase{"HundredHertz", 10, 100, 22ms, "   28.000100"},
                      StepCase{"OneKilohertz", 100, 1000, 33ms, "   28.001000"},
                      StepCase{"TwentyKilohertz", 2000, 20000, 44ms, "   28.020000"},
                      StepCase{"OneMegahertz", 100000, 1000000, 55ms, "   29.000000"},
                      // A value of no row scans in 20 kHz steps every 10 ms.
                      StepCase{"NoRow", 7, 20000, 10ms, "   28.020000"}),
    [](const auto& info) { return std::string(info.param.name); });

struct WaitCase {
  const char* name;
  std::string text;
  int waitMs;  // 0: no wait
};

class BandWaitText : public MemoryScanTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(BandWaitText, IsReadAsSecondsRoundedToWholeMillisecondsAndCapped) {
  const WaitCase& c = GetParam();
  panel.panelFreq = 1407400;  // in 20 m, so a start in 40 m changes band
  panel.Memory(0, "    7.000000");
  panel.Memory(1, "    7.100000");
  panel.bandWait = true;
  panel.bandWaitText = c.text;

  Start();

  // A wait that comes to 0 ms is no wait at all: the flag stays off and the timer is never armed.
  EXPECT_EQ(scan.BandWaitActive(), c.waitMs > 0);
  EXPECT_EQ(timers.IsRunning(kBandWaitTimerId), c.waitMs > 0);
  if (c.waitMs > 0) {
    EXPECT_EQ(timers.timers.at(kBandWaitTimerId).period, std::chrono::milliseconds(c.waitMs));
  }
  // A tick during the wait holds the scan where it is.
  Fire();
  // The same tick tells the two apart: held at 7.000000 while waiting, one 20 kHz step further
  // without a wait.
  EXPECT_EQ(panel.display, c.waitMs > 0 ? "    7.000000" : "    7.020000");
}

// Seconds become milliseconds and are then rounded: 0.0005 is 0.5 ms and gives 1, 0.0004 is 0.4 ms
// and gives 0, and 59.9994 is 59999.4 ms and gives 59999. Anything longer than 60000 ms, infinity
// included, is cut to that. Text after a number is ignored, as in "1.5s".
INSTANTIATE_TEST_SUITE_P(
    Texts, BandWaitText,
    ::testing::Values(WaitCase{"TwoAndAHalfSeconds", "2.5", 2500},
                      WaitCase{"FractionRoundsToNothing", "0.0004", 0},
                      WaitCase{"HalfAMillisecondRoundsUp", "0.0005", 1},
                      WaitCase{"HundredSecondsCappedAtAMinute", "100", 60000},
                      WaitCase{"JustUnderAMinute", "59.9994", 59999},
                      WaitCase{"Zero", "0.0", 0},
                      WaitCase{"Negative", "-3", 0},
                      WaitCase{"NotANumber", "abc", 0},
                      WaitCase{"Empty", "", 0},
                      WaitCase{"NaN", "nan", 0},
                      WaitCase{"Infinite", "inf", 60000},
                      WaitCase{"LeadingBlanksAndUnit", "  1.5s", 1500}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemoryScanTest, StartInsideTheFirstMemorysBandDoesNotWait) {
  panel.panelFreq = 720000;  // 7.200 MHz, still 40 m
  panel.Memory(0, "    7.000000");
  panel.Memory(1, "    7.100000");
  panel.bandWait = true;

  EXPECT_EQ(Start(), (Tick{"    7.000000", 0, 0, kScanning, false}));
  EXPECT_EQ(timers.starts[kBandWaitTimerId], 0);
}

// A memory in no band counts as a band of its own at a start, as between memories.
TEST_F(MemoryScanTest, StartFromOutsideEveryBandToAMemoryInNoBandDoesNotWait) {
  panel.panelFreq = 9000000;  // 90 MHz
  panel.Memory(0, "  100.000000");
  panel.Memory(1, "  100.100000");
  panel.bandWait = true;

  EXPECT_EQ(Start(), (Tick{"  100.000000", 0, 0, kScanning, false}));
  EXPECT_EQ(timers.starts[kBandWaitTimerId], 0);
}

TEST_F(MemoryScanTest, UntickingBandWaitEndsTheWaitAtOnceAndTickingItDoesNothing) {
  panel.panelFreq = 1407400;
  panel.Memory(0, "    7.000000");
  panel.Memory(1, "    7.100000");
  panel.bandWait = true;
  Start();
  ASSERT_TRUE(scan.BandWaitActive());

  scan.OnBandWaitClicked(true);  // still ticked
  EXPECT_TRUE(scan.BandWaitActive());

  // The control is changed before the handler is called, so the panel's state and the argument
  // agree.
  panel.bandWait = false;
  scan.OnBandWaitClicked(false);
  EXPECT_FALSE(scan.BandWaitActive());
  EXPECT_FALSE(timers.IsRunning(kBandWaitTimerId));
  EXPECT_EQ(Fire().display, "    7.020000");
}

TEST_F(MemoryScanTest, AStopLeavesABandWaitToExpireAndTheNextStartEndsIt) {
  panel.panelFreq = 1407400;
  panel.Memory(0, "    7.000000");
  panel.Memory(1, "    7.100000");
  panel.bandWait = true;
  Start();

  // Stopping ends the scan's tick but not the wait, so an active band wait does not mean that a
  // scan is running.
  scan.OnScanButton();
  EXPECT_EQ(scan.State(), kIdle);
  EXPECT_TRUE(scan.BandWaitActive());
  EXPECT_TRUE(timers.IsRunning(kBandWaitTimerId));

  // From 7.000 the start no longer changes band.
  EXPECT_EQ(Start(), (Tick{"    7.000000", 0, 0, kScanning, false}));
  EXPECT_FALSE(timers.IsRunning(kBandWaitTimerId));
}

TEST_F(MemoryScanTest, PauseHoldsTheTickAndResumeGoesOnFromThere) {
  panel.Memory(0, "    7.000000");
  panel.Memory(1, "    7.100000");
  Start();
  Fire();  // 7.020000
  // Stands for the operator's step source having moved; pausing must bring it back to Scan.
  panel.stepSource = StepSource::Dial;

  scan.OnPauseButton();
  EXPECT_TRUE(scan.Paused());
  EXPECT_STREQ(scan.PauseCaption(), "再開");
  EXPECT_EQ(panel.stepSource, StepSource::Scan);
  // The timer stays armed during a pause and the ticks simply do nothing, so resuming needs no new
  // start. 7.040000 after it shows that the held ticks were not made up for.
  EXPECT_EQ(Fire().display, "    7.020000");
  EXPECT_EQ(Fire().display, "    7.020000");
  EXPECT_TRUE(scan.Running());

  scan.OnPauseButton();
  EXPECT_FALSE(scan.Paused());
  EXPECT_STREQ(scan.PauseCaption(), "一時停止");
  EXPECT_EQ(Fire().display, "    7.040000");
}

TEST_F(MemoryScanTest, PauseThenScanButtonStopsAndClearsThePause) {
  panel.Memory(0, "    7.000000");
  panel.Memory(1, "    7.100000");
  Start();
  scan.OnPauseButton();

  // During a pause this button stops the scan; it does not resume it. The pause has to be cleared
  // too, or the next start would begin held.
  scan.OnScanButton();

  EXPECT_EQ(scan.State(), kIdle);
  EXPECT_FALSE(scan.Paused());
  EXPECT_STREQ(scan.PauseCaption(), "一時停止");
  EXPECT_STREQ(scan.ScanCaption(), "ｽｷｬﾝ開始");
  EXPECT_FALSE(timers.IsRunning(kScanTimerId));
}

TEST_F(MemoryScanTest, PauseWhileIdleOnlyResetsTheButton) {
  scan.OnPauseButton();

  EXPECT_FALSE(scan.Paused());
  EXPECT_STREQ(scan.PauseCaption(), "一時停止");
  // Unlike a pause during a scan, this one leaves the step source alone.
  EXPECT_EQ(panel.stepSource, StepSource::Dial);
}

TEST_F(MemoryScanTest, ScanningDisablesTheUntickedBoxesAndAStopEnablesThemAgain) {
  panel.Memory(1, "    7.000000");
  panel.Memory(6, "    7.100000");
  panel.Memory(3, "   14.000000", false);

  Start();
  EXPECT_STREQ(scan.ScanCaption(), "ｽｷｬﾝ中");
  // Only the ticked slots 1 and 6 stay clickable. Slot 3 has a caption but no tick, so it is
  // locked like the empty ones.
  EXPECT_THAT(testing::BoxesEnabled(scan), ElementsAre(false, true, false, false, false, false, true, false, false, false));

  scan.StopIfRunning();
  EXPECT_THAT(testing::BoxesEnabled(scan), Each(true));
  EXPECT_STREQ(scan.ScanCaption(), "ｽｷｬﾝ開始");
}

TEST_F(MemoryScanTest, EveryStepArmsTheTickAgainAndAStopKillsIt) {
  panel.Memory(0, "    7.000000");
  panel.Memory(1, "    7.100000");
  Start();
  Fire();
  Fire();
  // One from the start and one from each of the two ticks. A tick that did not arm the timer again
  // would leave the count at 1.
  EXPECT_EQ(timers.starts[kScanTimerId], 3);
  EXPECT_TRUE(scan.Running());

  scan.StopIfRunning();
  EXPECT_FALSE(scan.Running());
  EXPECT_FALSE(timers.IsRunning(kScanTimerId));
  // Arming again must not go through a kill, so the stop accounts for the only one.
  EXPECT_EQ(timers.kills[kScanTimerId], 1);
}

TEST_F(MemoryScanTest, ThePanelSeesTheRunningScansDirectionAndStopsItWhenTheOperatorTunes) {
  panel.Memory(0, "    7.074000");
  panel.Memory(1, "    7.000000");
  // The panel knows the scan through this interface alone, so the checks go through it rather than
  // through the class.
  IPanelScan& seen = scan;
  EXPECT_FALSE(seen.Running());

  Start();
  EXPECT_TRUE(seen.Running());
  // Still 0 after the start, since tuning to the first memory is not a step. The direction is
  // known from the first tick on.
  EXPECT_EQ(seen.Direction(), 0);
  Fire();
  EXPECT_EQ(seen.Direction(), -1);

  seen.StopForTuning();
  EXPECT_FALSE(seen.Running());
  EXPECT_EQ(scan.State(), kIdle);
  EXPECT_FALSE(timers.IsRunning(kScanTimerId));
  EXPECT_STREQ(scan.ScanCaption(), "ｽｷｬﾝ開始");
}

TEST_F(MemoryScanTest, StopOnAnIdleScanDoesNotStartIt) {
  panel.Memory(0, "    7.000000");
  panel.Memory(1, "    7.100000");

  // Both ways of stopping must do nothing on an idle scan, although two ticked memories are ready
  // and a start would succeed.
  scan.ScanControl(false);
  scan.StopIfRunning();

  EXPECT_EQ(scan.State(), kIdle);
  EXPECT_EQ(timers.starts[kScanTimerId], 0);
  EXPECT_THAT(panel.handedOn, IsEmpty());
}

TEST_F(MemoryScanTest, ShutdownAndDestructionStopBothTimers) {
  panel.panelFreq = 1407400;
  panel.Memory(0, "    7.000000");
  panel.Memory(1, "    7.100000");
  panel.bandWait = true;
  {
    // A second scan on the same panel and timers, in a block of its own so that its destructor
    // runs at the closing brace while the timers can still be examined.
    MemoryScan other{panel, bands, timers};
    other.OnScanButton();
    ASSERT_TRUE(timers.IsRunning(kScanTimerId));
    ASSERT_TRUE(timers.IsRunning(kBandWaitTimerId));
  }
  EXPECT_FALSE(timers.IsRunning(kScanTimerId));
  EXPECT_FALSE(timers.IsRunning(kBandWaitTimerId));

  Start();
  scan.Shutdown();
  EXPECT_FALSE(scan.Running());
  EXPECT_FALSE(scan.BandWaitActive());
  // An empty map means that no timer of any id is left, which is more than the two checks by id
  // above say.
  EXPECT_TRUE(timers.timers.empty());
}

}  // namespace
}  // namespace tavro
