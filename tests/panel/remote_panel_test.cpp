// The remote panel's rules on its logic object: the display and what it hands to the rig link,
// the step table and its edits, Down/Up repeats on fake timers, the wheel, the click pad, the
// keyboard, and what the poll cycle reads of it.

#include "panel/remote_panel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numbers>

#include "protocols/rig_row.h"
#include "resources/template103_ids.h"
#include "riglink/poll_cycle.h"
#include "support/fakes.h"

namespace tavro {
namespace {

namespace t103 = template103;
using testing::FakeTimers;

// Stands in for the scan the panel stops when the operator tunes. A stop clears `running` as well
// as being counted, so a test that wants to see a second stop must set `running` again first.
class FakeScan final : public IPanelScan {
 public:
  bool Running() const override { return running; }
  int Direction() const override { return direction; }
  void StopForTuning() override {
    ++stops;
    running = false;
  }
  bool running = false;
  // The sign gives the way the scan tunes; a test below uses -1 for down.
  int direction = 0;
  int stops = 0;
};

// Starts the panel on the default settings with a link and a scan attached. Requests to the rigs
// are read from `state`, timer ticks are fired by hand through `timers`, and what the panel
// reports as changed gathers in `changes`.
class RemotePanel : public ::testing::Test {
 protected:
  void SetUp() override {
    panel.AttachLink(&state);
    panel.AttachScan(&scan);
    panel.Initialize();
    // The listener is set after Initialize, so what start-up changes is not in `changes`. The bits
    // are joined with OR and stay set until a test clears them.
    panel.SetChangeListener([this](unsigned what) { changes |= what; });
  }

  // The dial on a 200x200 client.
  CJogDialCtrl& Dial() {
    panel.Dial().SetClientRect({0, 0, 200, 200});
    return panel.Dial();
  }

  // Declared before `panel`, which holds on to it: members are destroyed in reverse order, so the
  // timers outlive the panel.
  FakeTimers timers;
  RigLinkState state;
  FakeScan scan;
  CMyProjectDlg panel{timers};
  unsigned changes = 0;
};

// The default row 1 is 100 Hz, 10 in units of 10 Hz, for the four sources that have a column.
// External has no column and its step is 1, the finest, so it hides no digits.
TEST_F(RemotePanel, StartsAsAnEmptySettingsFileSays) {
  EXPECT_EQ(panel.DisplayText(), "    7.000000");
  EXPECT_EQ(panel.PanelFreq(), 700'000);
  EXPECT_EQ(panel.Dial().Freq(), 700'000);
  for (StepSource s : {StepSource::Dial, StepSource::DownUp, StepSource::Wheel, StepSource::Scan})
    EXPECT_EQ(panel.Step10Hz(s), 10);
  EXPECT_EQ(panel.Step10Hz(StepSource::External), 1);
  EXPECT_EQ(panel.Dial().AnglePerStep(), 36);
  EXPECT_EQ(panel.Steps().Interval(3), 500);
  EXPECT_TRUE(panel.WheelOn());
  EXPECT_TRUE(panel.LogSsbAsLsbUsb());
  EXPECT_FALSE(panel.FollowOutsideChecked());
  EXPECT_FALSE(panel.Dial().FollowOutside());
  EXPECT_EQ(panel.Source(), StepSource::Dial);
  // Start-up shows the saved text but asks the rigs for nothing.
  EXPECT_EQ(state.currentFreq, "");
}

// The panel is built from the same defaults an empty settings file gives, and its dial starts
// where it does.
TEST(RemotePanelDefaults, BeforeStartUpThePanelAndItsDialHoldTheEmptyFilesValues) {
  testing::FakeTimers timers;
  const CMyProjectDlg fresh{timers};
  EXPECT_EQ(fresh.CurrentSettings(), PanelSettings{});
  EXPECT_EQ(fresh.DisplayText(), "    7.000000");
  EXPECT_EQ(fresh.PanelFreq(), 700'000);
  EXPECT_EQ(fresh.Dial().Freq(), 700'000);
  EXPECT_FALSE(fresh.Dial().FollowOutside());
  EXPECT_EQ(fresh.Dial().AnglePerStep(), 36);
}

// Each setting gets a value other than its default, so one that Initialize or CurrentSettings
// leaves out breaks the comparison. Following outside the window must reach the dial as well as
// the check box.
TEST_F(RemotePanel, CurrentSettingsGiveBackWhatStartUpTook) {
  PanelSettings settings;
  settings.display = "   14.074000";
  settings.followOutside = true;
  settings.angle = {1, 2, 3, 4, 5};
  settings.interval = {10, 20, 30, 40, 50};
  settings.stepRow = {0, 2, 3, 4};
  settings.wheel = false;
  settings.logSsbAsLsbUsb = false;
  panel.Initialize(settings);
  EXPECT_EQ(panel.CurrentSettings(), settings);
  EXPECT_TRUE(panel.Dial().FollowOutside());
}

// The rows are given in the order Dial, DownUp, Wheel, Scan. 7 and -1 are outside the table and
// pick the 1 MHz row, 100000 units; 0 gives 1 and 3 gives 2000. The edit text must show the
// clamped value too, or the next reading of the edits would start from the bad one.
TEST_F(RemotePanel, StartUpClampsTheStepSettingsAndPicksTheOneMegahertzRowForOddValues) {
  PanelSettings settings;
  settings.angle[2] = 0;
  settings.interval[3] = 20000;
  settings.stepRow = {7, 0, 3, -1};
  settings.display = "   14.074000";
  panel.Initialize(settings);
  EXPECT_EQ(panel.Steps().Angle(2), 1);
  EXPECT_EQ(panel.Steps().Interval(3), 10000);
  EXPECT_EQ(panel.Steps().AngleText(2), "1");
  EXPECT_EQ(panel.Step10Hz(StepSource::Dial), 100000);
  EXPECT_EQ(panel.Step10Hz(StepSource::DownUp), 1);
  EXPECT_EQ(panel.Step10Hz(StepSource::Wheel), 2000);
  EXPECT_EQ(panel.Step10Hz(StepSource::Scan), 100000);
  EXPECT_EQ(panel.PanelFreq(), 1'407'400);
}

// `step` and `value` are in units of 10 Hz. The step is selected in the DownUp column whatever
// `source` is, which lets the External case show that a 1 MHz step there does not cut its text.
struct FormatCase {
  const char* name;
  Freq10Hz step;
  StepSource source;
  Freq10Hz value;
  const char* shown;
};
// GoogleTest finds this function by argument lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class FormatFrequency : public RemotePanel, public ::testing::WithParamInterface<FormatCase> {};

// Digits below the step are cut, not rounded: 701239 with the 100 Hz step shows 7.012300, not
// 7.012400. The 20 kHz step cuts at 10 kHz, so 703003 shows 7.030000; cut to a multiple of 20 kHz
// it would read 7.020000. The text is padded in front to 12 characters, which 20000.000000 fills.
TEST_P(FormatFrequency, CutsByTheStepInUseExceptForExternal) {
  const FormatCase& c = GetParam();
  // `value()` needs a row to exist, so a new case can only use a step that is in the table.
  panel.SelectStep(StepColumn::DownUp, RowOfStep(c.step).value());
  panel.SetSource(c.source);
  panel.SetPanelFreq(c.value);
  panel.RefreshFrequency(false);
  EXPECT_EQ(panel.DisplayText(), c.shown);
  EXPECT_EQ(state.currentFreq, c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FormatFrequency,
    ::testing::Values(FormatCase{"10Hz", 1, StepSource::DownUp, 701'234, "    7.012340"},
                      FormatCase{"100Hz", 10, StepSource::DownUp, 701'239, "    7.012300"},
                      FormatCase{"1kHz", 100, StepSource::DownUp, 701'299, "    7.012000"},
                      FormatCase{"20kHz_shows_10kHz", 2000, StepSource::DownUp, 703'003, "    7.030000"},
                      FormatCase{"1MHz", 100000, StepSource::DownUp, 1'407'400, "   14.000000"},
                      FormatCase{"External_all_digits", 100000, StepSource::External, 701'234, "    7.012340"},
                      FormatCase{"zero", 10, StepSource::DownUp, 0, "    0.000000"},
                      FormatCase{"top", 10, StepSource::DownUp, kMaxFreq10Hz, "20000.000000"},
                      FormatCase{"five_digit_MHz", 1, StepSource::DownUp, 1'045'000'000, "10450.000000"}),
    [](const auto& info) { return std::string(info.param.name); });

// Whether there is something to hand on is decided against the text last shown, not against what
// the link holds. Comparing with the link would turn its newer 14.074000 back into a request for
// the old frequency.
TEST_F(RemotePanel, HandsTheTextToTheRigLinkOnlyWhenItChanges) {
  panel.SetSource(StepSource::External);
  panel.SetPanelFreq(701'234);
  panel.RefreshFrequency(true);
  EXPECT_EQ(state.currentFreq, "    7.012340");
  EXPECT_EQ(changes, kDisplayChanged | kDialChanged);
  // The poll cycle takes the request and overwrites it after a tick another source won; the
  // same text shown again is no new request.
  state.currentFreq = "14.074000";
  changes = 0;
  panel.RefreshFrequency(true);
  EXPECT_EQ(state.currentFreq, "14.074000");
  EXPECT_EQ(changes, 0u);
  EXPECT_EQ(panel.Dial().Freq(), 701'234);
}

// The text is MHz and the result units of 10 Hz. Digits finer than 10 Hz are cut: 7.0123456 is
// 701234.56 units and gives 701234. Too large a value stops at the top of the range; a negative or
// unreadable one gives 0. The dial must get the same value as the panel.
TEST_F(RemotePanel, FrequencyTextFromTheLinkSetsThePanelFrequency) {
  struct Case { const char* text; Freq10Hz expected; };
  for (const Case c : {Case{"   14.074000", 1'407'400}, Case{"    7.012340", 701'234}, Case{"14.074000", 1'407'400},
                       Case{"144.100000", 14'410'000}, Case{"10450.000000", 1'045'000'000},
                       Case{"    0.136000", 13'600},
                       // Texts without the six decimals of the display form, and beyond the range.
                       Case{"7.1", 710'000}, Case{"7", 700'000}, Case{"7.0123456", 701'234},
                       Case{"25000.000000", kMaxFreq10Hz}, Case{"123456789.0", kMaxFreq10Hz},
                       Case{"-7.000000", 0}, Case{"abc", 0}}) {
    panel.SetFrequencyFromText(c.text);
    EXPECT_EQ(panel.PanelFreq(), c.expected) << c.text;
    EXPECT_EQ(panel.Dial().Freq(), c.expected) << c.text;
  }
}

// Regression: 24004.1 MHz from a transverter's read rig was shown as 20000 MHz and handed on as
// the panel's request, so the next tick relayed 20000 MHz to HAMLOG and every rig, the read rig
// included.
TEST_F(RemotePanel, FrequencyBeyondThePanelIsShownAtItsEndButNeverAskedOfTheLink) {
  std::vector<std::string> told;
  panel.SetRangeNoticeListener([&](const std::string& text) { told.push_back(text); });
  int wakes = 0;
  state.changeRequested = [&] { ++wakes; };
  // A value the panel would never write itself, so any request it makes by mistake would replace
  // it and be noticed.
  state.currentFreq = "14.123450";  // what the link holds while the tick relays the news
  // Two different values beyond the end come in a row, but the listener is told only about the
  // first. A read rig that keeps tuning up there must not bring a message for each step.
  for (const char* beyond : {"24004.100000", "24004.200000"}) {
    panel.SetFrequencyFromText(beyond);
    EXPECT_EQ(panel.DisplayText(), "20000.000000");
    EXPECT_EQ(state.currentFreq, "14.123450");
  }
  EXPECT_EQ(wakes, 0);
  EXPECT_EQ(told, (std::vector<std::string>{
                      "24004.100000 MHz is beyond the panel (0 to 20000 MHz); it shows 20000.000000"}));
  panel.SetFrequencyFromText("-3.000000");  // below zero after an offset: the same
  EXPECT_EQ(state.currentFreq, "14.123450");

  panel.SetFrequencyFromText("20000.000000");  // the panel's own end is a value it holds
  // A value the panel can hold clears the notice, and with it the listener is ready to be told
  // again. That is why the last 24004.1 MHz makes a second message.
  EXPECT_EQ(panel.RangeNotice(), "");
  panel.SetFrequencyFromText("144.100000");
  EXPECT_EQ(state.currentFreq, "  144.100000");
  panel.SetFrequencyFromText("24004.100000");  // beyond again: told again
  EXPECT_EQ(told.size(), 2u);
}

TEST_F(RemotePanel, NewsFromTheLinkMakesTheSourceExternalAndShowsEveryDigit) {
  panel.SelectStep(StepColumn::DownUp, 3);  // 20 kHz
  // ShowRigState comes first because it makes the source External. With the 20 kHz Down/Up step
  // still in use, the text that follows would be cut to 7.010000 and handed to the link in that
  // form.
  panel.ShowRigState("7.012340", "CW");
  panel.SetFrequencyFromText("7.012340");
  EXPECT_EQ(panel.Source(), StepSource::External);
  EXPECT_EQ(panel.LastModeText(), "CW");
  EXPECT_EQ(panel.DisplayText(), "    7.012340");
  EXPECT_EQ(state.currentFreq, "    7.012340");
  // The next Down/Up press cuts the display by the Down/Up step.
  panel.StartRepeat(MouseButton::Right);
  EXPECT_EQ(panel.PanelFreq(), 703'234);
  EXPECT_EQ(panel.DisplayText(), "    7.030000");
}

// 701003 + 2000 gives 703003, which is not moved to a multiple of 2000. A repeat therefore always
// moves by exactly one step, whatever frequency it starts from.
TEST_F(RemotePanel, UpTickWithTwentyKilohertzKeepsTheValueOffGridButShowsTenKilohertz) {
  panel.SelectStep(StepColumn::DownUp, 3);
  panel.SetPanelFreq(701'003);
  panel.StartRepeat(MouseButton::Right);
  EXPECT_EQ(panel.PanelFreq(), 703'003);
  EXPECT_EQ(panel.DisplayText(), "    7.030000");
  panel.EndRepeat();
}

// The press itself steps, 700000 to 699900, and each tick of the timer steps once more, so two
// ticks end at 699700. Down and Up have a timer each, and EndRepeat must stop whichever is
// running.
TEST_F(RemotePanel, RepeatStepsAtOnceThenOncePerIntervalUntilAnyRelease) {
  panel.SelectStep(StepColumn::DownUp, 2);  // 1 kHz, 100 ms
  panel.SetPanelFreq(700'000);
  panel.StartRepeat(MouseButton::Left);
  EXPECT_EQ(panel.PanelFreq(), 699'900);
  EXPECT_TRUE(panel.DownRepeat());
  EXPECT_FALSE(panel.UpRepeat());
  EXPECT_TRUE(panel.RepeatActive());
  ASSERT_TRUE(timers.IsRunning(kDownRepeatTimerId));
  // The period is the interval of the row whose step is in use, here row 2 with its default of 100
  // ms.
  EXPECT_EQ(timers.timers.at(kDownRepeatTimerId).period, std::chrono::milliseconds(100));
  EXPECT_TRUE(changes & kRepeatChanged);
  timers.Fire(kDownRepeatTimerId);
  timers.Fire(kDownRepeatTimerId);
  EXPECT_EQ(panel.PanelFreq(), 699'700);
  EXPECT_EQ(state.currentFreq, "    6.997000");

  panel.EndRepeat();
  EXPECT_FALSE(panel.DownRepeat());
  EXPECT_FALSE(panel.RepeatActive());
  EXPECT_FALSE(timers.IsRunning(kDownRepeatTimerId));

  panel.StartRepeat(MouseButton::Right);
  EXPECT_EQ(panel.PanelFreq(), 699'800);
  EXPECT_TRUE(timers.IsRunning(kUpRepeatTimerId));
  EXPECT_TRUE(panel.UpRepeat());
  panel.EndRepeat();
  EXPECT_FALSE(timers.IsRunning(kUpRepeatTimerId));
  // A release without a repeat changes nothing.
  changes = 0;
  panel.EndRepeat();
  EXPECT_EQ(changes, 0u);
}

// The 1 MHz step is larger than the distance left at either end: 50000 - 100000 stops at 0 and the
// top stops at kMaxFreq10Hz. The repeat goes on at the end but no longer moves the frequency.
TEST_F(RemotePanel, RepeatClampsAtTheEndsOfTheRange) {
  panel.SelectStep(StepColumn::DownUp, 4);
  panel.SetPanelFreq(50'000);
  panel.StartRepeat(MouseButton::Left);
  EXPECT_EQ(panel.PanelFreq(), 0);
  timers.Fire(kDownRepeatTimerId);
  EXPECT_EQ(panel.PanelFreq(), 0);
  panel.EndRepeat();
  panel.SetPanelFreq(kMaxFreq10Hz - 1);
  panel.StartRepeat(MouseButton::Right);
  EXPECT_EQ(panel.PanelFreq(), kMaxFreq10Hz);
  panel.EndRepeat();
}

// The argument of OnPointerMoved says whether the pointer is inside the main window. Leaving must
// end the repeat, or it would go on tuning with the pointer away from the panel; ticking the box
// allows just that.
TEST_F(RemotePanel, LeavingTheMainWindowEndsARepeatUnlessFollowOutsideIsTicked) {
  panel.StartRepeat(MouseButton::Left);
  panel.OnPointerMoved(true);
  EXPECT_TRUE(panel.RepeatActive());
  panel.OnPointerMoved(false);
  EXPECT_FALSE(panel.RepeatActive());
  EXPECT_FALSE(timers.IsRunning(kDownRepeatTimerId));

  panel.OnFollowOutsideClicked(true);
  EXPECT_TRUE(panel.Dial().FollowOutside());
  panel.StartRepeat(MouseButton::Left);
  panel.OnPointerMoved(false);
  EXPECT_TRUE(panel.RepeatActive());
  panel.EndRepeat();
}

// The angle changes only when the step settings are applied, the step at once with the source.
// Apply runs while the source is Dial, so row 1's 20 degrees stay in force when Down/Up takes
// over, although its row 3 says 90.
TEST_F(RemotePanel, FirstDownUpAfterADragUsesItsOwnStepButTheAngleInForce) {
  panel.SelectStep(StepColumn::Dial, 1);    // 100 Hz, angle of row 2
  panel.SelectStep(StepColumn::DownUp, 3);  // 20 kHz, 500 ms
  panel.OnAngleEdited(1, "20");
  panel.OnAngleEdited(3, "90");
  panel.ApplyStepSettings();
  ASSERT_EQ(panel.Dial().AnglePerStep(), 20);
  CJogDialCtrl& dial = Dial();
  ASSERT_EQ(dial.OnLeftButtonDown(190, 100), DialPress::DragStarted);
  // From the centre the point moves by 20 up at 90 to the right, and atan(20/90) is about 12.5
  // degrees. Counterclockwise tunes down, and the result must be a multiple of 10, the Dial's 100
  // Hz grid.
  ASSERT_TRUE(dial.OnMouseMove(190, 80, true));  // about 12.5 degrees counterclockwise
  dial.OnLeftButtonUp();
  EXPECT_EQ(panel.Source(), StepSource::Dial);
  const Freq10Hz afterDrag = panel.PanelFreq();
  EXPECT_LT(afterDrag, 700'000);
  EXPECT_EQ(afterDrag % 10, 0);

  const double mark = dial.MarkAngle();
  panel.StartRepeat(MouseButton::Right);
  EXPECT_EQ(panel.PanelFreq(), afterDrag + 2000);
  EXPECT_EQ(timers.timers.at(kUpRepeatTimerId).period, std::chrono::milliseconds(500));
  // One step turns the mark by a tenth of the angle per step: 2 degrees for the 20 in force. Row
  // 3's 90 would have made it 9. The mark is in radians.
  EXPECT_NEAR(dial.MarkAngle(), mark + 2.0 * std::numbers::pi / 180, 1e-9);
  panel.EndRepeat();
}

// Typing only stores the text; losing the focus reads it, clamps it and writes the number back
// into the edit. The return of 0 says no edit was refused, so a value out of range is corrected
// silently. Blanks around a number and a plus sign are accepted, and "+45" is written back as
// "45".
TEST_F(RemotePanel, StepEditsAreClampedAndWrittenBack) {
  struct Case { bool interval; int row; const char* typed; int expected; };
  for (const Case c : {Case{true, 0, "0", 1}, Case{true, 1, "-5", 1}, Case{true, 4, "20000", 10000},
                       Case{true, 2, " 250 ", 250}, Case{false, 0, "5000", 3600}, Case{false, 4, "0", 1},
                       Case{false, 3, "+45", 45}}) {
    if (c.interval) panel.OnIntervalEdited(c.row, c.typed);
    else panel.OnAngleEdited(c.row, c.typed);
    EXPECT_EQ(panel.OnStepEditFocusLost(), 0) << c.typed;
    const StepTable& steps = panel.Steps();
    EXPECT_EQ(c.interval ? steps.Interval(c.row) : steps.Angle(c.row), c.expected) << c.typed;
    EXPECT_EQ(c.interval ? steps.IntervalText(c.row) : steps.AngleText(c.row), std::to_string(c.expected));
  }
}

// The intervals are read from row 0 down, then the angles. So 7 is taken, "1.5" stops the reading,
// and neither the 42 in row 3 nor the 99 among the angles is used, valid as they are. The return
// value is the control id of the edit that failed.
TEST_F(RemotePanel, ReadingStopsAtTheFirstEditThatIsNoIntegerAndReportsIt) {
  panel.OnIntervalEdited(0, "7");
  panel.OnIntervalEdited(2, "1.5");
  panel.OnIntervalEdited(3, "42");
  panel.OnAngleEdited(0, "99");
  EXPECT_EQ(panel.ApplyStepSettings(), t103::kIntervalEdits[2]);
  EXPECT_EQ(panel.Steps().Interval(0), 7);
  // That edit and every later one keep their values; the bad text is replaced.
  EXPECT_EQ(panel.Steps().IntervalText(2), "100");
  EXPECT_EQ(panel.Steps().Interval(3), 500);
  EXPECT_EQ(panel.Steps().IntervalText(3), "500");
  EXPECT_EQ(panel.Steps().Angle(0), 36);
  // Applying again changes nothing.
  EXPECT_EQ(panel.ApplyStepSettings(), 0);
  EXPECT_EQ(panel.Steps().Interval(3), 500);

  // 3000000000 does not fit a 32-bit int; it is reported like text and not clamped to 3600.
  for (const char* bad : {"", " ", "abc", "12a", "3000000000", "--1"}) {
    panel.OnAngleEdited(4, bad);
    EXPECT_EQ(panel.ApplyStepSettings(), t103::kAngleEdits[4]) << bad;
    EXPECT_EQ(panel.Steps().AngleText(4), "36");
  }
}

// The dial has a single angle, set from the row of the source that is in use when the settings are
// applied. After a change of source it stays until the next apply.
TEST_F(RemotePanel, AnglePerStepIsThatOfTheSourceInUseWhenApplied) {
  panel.SelectStep(StepColumn::Wheel, 4);
  panel.OnAngleEdited(4, "100");
  panel.SetSource(StepSource::Wheel);
  panel.ApplyStepSettings();
  EXPECT_EQ(panel.Dial().AnglePerStep(), 100);
  // A source whose step is no row's (External's 1 is the 10 Hz row's) takes that row's angle.
  panel.SetSource(StepSource::External);
  panel.ApplyStepSettings();
  EXPECT_EQ(panel.Dial().AnglePerStep(), 36);
  // AngleOf and IntervalOf take a step, not a row number. No row has the step 3, that is 30 Hz, so
  // both give their fallback of 10.
  EXPECT_EQ(panel.Steps().AngleOf(3), 10);
  EXPECT_EQ(panel.Steps().IntervalOf(3), 10);
}

// Only the Scan column changes; the Dial keeps row 1, as each column has a choice of its own.
TEST_F(RemotePanel, SelectStepTicksOneBoxPerColumn) {
  panel.SelectStep(StepColumn::Scan, 3);
  EXPECT_EQ(panel.Steps().SelectedRow(StepColumn::Scan), 3);
  EXPECT_EQ(panel.Step10Hz(StepSource::Scan), 2000);
  EXPECT_EQ(panel.Steps().SelectedRow(StepColumn::Dial), 1);
  EXPECT_TRUE(changes & kStepTableChanged);
}

TEST_F(RemotePanel, WheelStepsOnlyWhenSwitchedOnAndTheWindowIsActive) {
  panel.SelectStep(StepColumn::Wheel, 2);  // 1 kHz
  panel.SetPanelFreq(700'000);
  // 123 is a marker no tuning here would give: when it is gone, the panel has copied its frequency
  // into the dial.
  panel.Dial().SetFreq(123);

  // The copy into the dial is made even when the wheel does not step, so the dial agrees with the
  // panel after each wheel event.
  panel.OnWheel(120, false);  // another program's window is active
  EXPECT_EQ(panel.PanelFreq(), 700'000);
  EXPECT_EQ(panel.Dial().Freq(), 700'000);

  panel.OnWheelClicked();  // off
  EXPECT_FALSE(panel.WheelOn());
  panel.Dial().SetFreq(123);
  panel.OnWheel(120, true);
  EXPECT_EQ(panel.PanelFreq(), 700'000);
  EXPECT_EQ(panel.Dial().Freq(), 700'000);  // only the copy into the dial
  EXPECT_EQ(panel.Source(), StepSource::Dial);

  panel.OnWheelClicked();  // on again
  const double mark = panel.Dial().MarkAngle();
  // One notch is a delta of 120 and gives one step of 100 units; 240 in one event gives two. The
  // mark turns 3.6 degrees, a tenth of the 36 in force.
  panel.OnWheel(120, true);
  EXPECT_EQ(panel.Source(), StepSource::Wheel);
  EXPECT_EQ(panel.PanelFreq(), 700'100);
  EXPECT_EQ(state.currentFreq, "    7.001000");
  EXPECT_NEAR(panel.Dial().MarkAngle(), mark + 3.6 * std::numbers::pi / 180, 1e-9);
  panel.OnWheel(-120, true);
  EXPECT_EQ(panel.PanelFreq(), 700'000);
  panel.OnWheel(240, true);  // two notches in one event
  EXPECT_EQ(panel.PanelFreq(), 700'200);
}

// Four deltas of 30 make the 120 of a notch and one step. The next three leave 90 waiting. Three
// of -40 then make a full notch down only if that 90 is thrown away at the turn; kept, the sum
// would be -30 and nothing would step.
TEST_F(RemotePanel, SmoothWheelDeltasAddUpToANotchBeforeTheyStep) {
  panel.SelectStep(StepColumn::Wheel, 2);
  panel.SetPanelFreq(700'000);
  for (int i = 0; i < 4; ++i) panel.OnWheel(30, true);
  EXPECT_EQ(panel.PanelFreq(), 700'100);
  for (int i = 0; i < 3; ++i) panel.OnWheel(30, true);
  EXPECT_EQ(panel.PanelFreq(), 700'100);
  // Turning back starts the count afresh.
  for (int i = 0; i < 3; ++i) panel.OnWheel(-40, true);
  EXPECT_EQ(panel.PanelFreq(), 700'000);
}

// The 5 is a stale value in the dial. The press has to replace it with the panel's 700000 before
// the first step, and both end at 700010 with the default 100 Hz step.
TEST_F(RemotePanel, ClickPadPressCopiesTheFrequencyIntoTheDialAndRepeats) {
  panel.SetPanelFreq(700'000);
  panel.Dial().SetFreq(5);
  panel.OnPadPress(MouseButton::Right);
  EXPECT_TRUE(panel.UpRepeat());
  EXPECT_EQ(panel.PanelFreq(), 700'010);
  EXPECT_EQ(panel.Dial().Freq(), 700'010);
  panel.EndRepeat();
}

// `running` is set again before each action because a stop clears it. Starting a repeat counts as
// one stop and its end as none, and on the dial the press alone is enough, before any movement.
TEST_F(RemotePanel, EveryOperatorTuningStopsARunningScan) {
  scan.running = true;
  panel.StartRepeat(MouseButton::Left);
  panel.EndRepeat();
  EXPECT_EQ(scan.stops, 1);
  scan.running = true;
  panel.OnWheel(120, true);
  EXPECT_EQ(scan.stops, 2);
  scan.running = true;
  ASSERT_EQ(Dial().OnLeftButtonDown(180, 100), DialPress::DragStarted);
  EXPECT_EQ(scan.stops, 3);
  // A wheel turn that does not step, and news from the link, leave the scan alone.
  scan.running = true;
  // A quarter of a notch only adds to the count, and nothing was left over from the full notch
  // above, so no step is made and the scan is not stopped.
  panel.OnWheel(30, true);
  panel.ShowRigState("7.1", "");
  EXPECT_EQ(scan.stops, 3);
}

// The start is 701003. An arrow first cuts it to the Dial's grid, 701000, and then steps by 10,
// giving 701010 or 700990. A page key adds or takes 2000 without a grid, giving 703003 or 699003.
TEST_F(RemotePanel, ArrowsTuneByTheDialStepAndPageKeysByTheDownUpStep) {
  panel.SelectStep(StepColumn::Dial, 1);    // 100 Hz
  panel.SelectStep(StepColumn::DownUp, 3);  // 20 kHz
  struct Case {
    TuningKey key;
    Freq10Hz expected;
    StepSource source;
  };
  // From 7.010030 MHz, off both grids: the arrows land on the Dial grid as a turn does, the page
  // keys add the Down/Up step as a pad click does.
  for (const Case& c : {Case{TuningKey::Up, 701'010, StepSource::Dial}, Case{TuningKey::Right, 701'010, StepSource::Dial},
                        Case{TuningKey::Down, 700'990, StepSource::Dial}, Case{TuningKey::Left, 700'990, StepSource::Dial},
                        Case{TuningKey::PageUp, 703'003, StepSource::DownUp},
                        Case{TuningKey::PageDown, 699'003, StepSource::DownUp}}) {
    // Each case starts again from External, so the full text is taken over and the source checked
    // afterwards was set by the key.
    panel.SetSource(StepSource::External);
    panel.SetFrequencyFromText("    7.010030");
    scan.running = true;
    const int stops = scan.stops;
    panel.OnTuningKey(c.key);
    panel.OnTuningKeyReleased(c.key);
    EXPECT_EQ(panel.PanelFreq(), c.expected) << static_cast<int>(c.key);
    EXPECT_EQ(panel.Source(), c.source) << static_cast<int>(c.key);
    EXPECT_EQ(state.currentFreq, panel.DisplayText()) << static_cast<int>(c.key);
    EXPECT_EQ(scan.stops, stops + 1) << static_cast<int>(c.key);
  }
  // A key pressed and let go is one step: nothing repeats after it.
  EXPECT_FALSE(timers.IsRunning(kUpRepeatTimerId));
  EXPECT_FALSE(timers.IsRunning(kDownRepeatTimerId));
  EXPECT_FALSE(panel.RepeatActive());
  // The last case, PageDown, left 699003; the 20 kHz step cuts its text at 10 kHz.
  EXPECT_EQ(panel.DisplayText(), "    6.990000");
}

// A held page key works as a held pad button: the first press steps and starts the timer, and its
// release stops it. The speed is thus set by the row's interval and not by the keyboard settings
// of Windows.
TEST_F(RemotePanel, HeldPageKeysRepeatAtTheDownUpRowsIntervalNotTheKeyboards) {
  panel.SelectStep(StepColumn::DownUp, 3);  // 20 kHz
  panel.SetFrequencyFromText("    7.000000");
  const auto interval = std::chrono::milliseconds{panel.Steps().IntervalOf(panel.Step10Hz(StepSource::DownUp))};
  panel.OnTuningKey(TuningKey::PageUp);
  EXPECT_EQ(panel.PanelFreq(), 702'000);
  ASSERT_TRUE(timers.IsRunning(kUpRepeatTimerId));
  EXPECT_EQ(timers.timers.at(kUpRepeatTimerId).period, interval);
  // The keyboard's own repeats, however fast, add nothing; the row's interval does.
  for (int i = 0; i < 5; ++i) panel.OnTuningKey(TuningKey::PageUp, /*autoRepeat=*/true);
  EXPECT_EQ(panel.PanelFreq(), 702'000);
  timers.Fire(kUpRepeatTimerId);
  timers.Fire(kUpRepeatTimerId);
  EXPECT_EQ(panel.PanelFreq(), 706'000);
  panel.OnTuningKeyReleased(TuningKey::PageUp);
  EXPECT_FALSE(timers.IsRunning(kUpRepeatTimerId));
  EXPECT_FALSE(panel.RepeatActive());

  // Down from 706000: the press gives 704000 and one tick 702000.
  panel.OnTuningKey(TuningKey::PageDown);
  timers.Fire(kDownRepeatTimerId);
  EXPECT_EQ(panel.PanelFreq(), 702'000);
  panel.OnTuningKeyReleased(TuningKey::PageDown);
  EXPECT_FALSE(timers.IsRunning(kDownRepeatTimerId));
}

// The argument is the control that has the focus. In the display, Enter leaves the typed "0"
// unread. In a step edit it reads all the edits and not just that one, so the interval is
// corrected from an angle edit, and the id returned is that of the edit that failed, not of the
// one with the focus.
TEST_F(RemotePanel, EnterAppliesOnlyInAStepEditAndEscapeIsSwallowed) {
  panel.OnIntervalEdited(1, "0");
  EXPECT_EQ(panel.OnEnter(t103::kDisplay), 0);
  EXPECT_EQ(panel.Steps().IntervalText(1), "0");
  EXPECT_EQ(panel.OnEnter(t103::kAngleEdits[0]), 0);
  EXPECT_EQ(panel.Steps().IntervalText(1), "1");
  panel.OnAngleEdited(2, "x");
  EXPECT_EQ(panel.OnEnter(t103::kIntervalEdits[4]), t103::kAngleEdits[2]);
  EXPECT_TRUE(panel.OnEscape());
}

// The poll cycle reads 0 for no tuning, 1 for up and 2 for down. A repeat, a drag and a running
// scan can each give the direction, so each is ended before the next begins.
TEST_F(RemotePanel, PollCycleReadsTheTuningDirectionFromThePanel) {
  EXPECT_EQ(TuneDirectionFor(kKindYaesu3, panel), 0);
  panel.StartRepeat(MouseButton::Right);
  EXPECT_EQ(TuneDirectionFor(kKindYaesu3, panel), 1);
  panel.EndRepeat();
  panel.StartRepeat(MouseButton::Left);
  EXPECT_EQ(TuneDirectionFor(kKindYaesu3, panel), 2);
  panel.EndRepeat();
  CJogDialCtrl& dial = Dial();
  ASSERT_EQ(dial.OnLeftButtonDown(100, 20), DialPress::DragStarted);
  // The press was above the centre, so moving to the right is clockwise, which tunes up.
  ASSERT_TRUE(dial.OnMouseMove(120, 22, true));  // clockwise
  EXPECT_TRUE(panel.Dragging());
  EXPECT_GT(panel.LastDragSteps(), 0);
  EXPECT_EQ(TuneDirectionFor(kKindYaesu3, panel), 1);
  dial.OnLeftButtonUp();
  scan.running = true;
  // With the drag over, the direction comes from the scan, and -1 is read as down.
  scan.direction = -1;
  EXPECT_TRUE(panel.ScanRunning());
  EXPECT_EQ(TuneDirectionFor(kKindYaesu3, panel), 2);
}

// Destroy is called with the repeat still running and no EndRepeat, as when the window closes with
// a button held. A timer left behind would tick into a panel that is gone.
TEST_F(RemotePanel, DestroyStopsTheRepeats) {
  panel.StartRepeat(MouseButton::Right);
  panel.Destroy();
  EXPECT_FALSE(timers.IsRunning(kUpRepeatTimerId));
  EXPECT_FALSE(panel.UpRepeat());
}

// A network client asks through the panel: the panel shows every digit of what it asked for, the
// poll cycle is woken, and the dial and the mode buttons follow as if the rig link had brought it.
TEST_F(RemotePanel, ChangeAskedFromOutsideTunesThePanelAndWakesThePollCycle) {
  int wakes = 0;
  state.changeRequested = [&] { ++wakes; };
  // Button 0 is taken by USB, so CW, which no button has yet, goes to the next free one, position
  // 1.
  panel.ModeButtons().SetCaption(0, "USB");
  // 707401 is 7.074010 MHz. The default 100 Hz step would cut the last digits to 7.074000, so the
  // source must be External before the text is made.
  panel.RequestFrequency(707'401);
  EXPECT_EQ(state.currentFreq, "    7.074010");
  EXPECT_EQ(panel.Source(), StepSource::External);
  EXPECT_EQ(panel.Dial().Freq(), 707'401);
  EXPECT_EQ(wakes, 1);
  // The same frequency again is no new request.
  panel.RequestFrequency(707'401);
  EXPECT_EQ(wakes, 1);

  panel.RequestModeFromOutside("CW");
  EXPECT_EQ(state.currentMode, "CW");
  // At least one more wake than before is needed for the mode; the test leaves open whether a mode
  // request wakes the cycle more than once.
  EXPECT_GE(wakes, 2);
  EXPECT_EQ(panel.ModeButtons().Caption(1), "CW");
  EXPECT_TRUE(panel.ModeButtons().Lit(1));
  EXPECT_FALSE(panel.ModeButtons().Lit(0));
}

}  // namespace
}  // namespace tavro
