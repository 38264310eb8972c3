// The mode buttons' rules: learning names from the rig link, the lit button, the operator's click,
// the context menu's swap and clear commands, and what each asks of the rig link's current mode.

#include "panel/mode_buttons.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "resources/menu134.h"
#include "support/recording_mode_request.h"

namespace tavro {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Captions = std::array<std::string, kModeButtonCount>;

using testing::RecordingModeRequest;

// Holds the keyboard focus for the logic under test and logs which buttons were cycled. An empty
// `focused` means that no button has the focus, which is how these tests play news or clicks that
// do not come from the operator.
class FakeFocus final : public IModeButtonFocus {
 public:
  // Comparing an empty optional with a number gives false, so with no focus set this answers false
  // for every position, 0 included.
  bool HasFocus(int position) const override { return focused == position; }
  void CycleEnabled(int position) override {
    cycled.push_back(position);
    // The focus moves to the next button and wraps from 7 to 0, so a swap has to give it back
    // itself. With the menu on button 1 and a swap with 2, cycling 1 moves the focus to 2 and
    // cycling 2 moves it to 3; only GiveFocus(1) afterwards satisfies the swap test.
    if (focused == position) focused = (position + 1) % kModeButtonCount;  // as a disabled button lets go
  }
  void GiveFocus(int position) override { focused = position; }
  std::optional<int> focused;
  std::vector<int> cycled;
};

// Lets the fixture build its buttons and attach the focus source in a single member initializer.
// The buttons go on using both arguments after the return, so both must outlive them.
CModeButtons WithFocus(IModeRequest& request, IModeButtonFocus& focus) {
  CModeButtons buttons(request);
  buttons.SetFocusSource(&focus);
  return buttons;
}

class ModeButtonsTest : public ::testing::Test {
 protected:
  // Sets all eight captions, with an empty string for a free button. Naming lights nothing and
  // requests nothing, so a test can start from any set of names without clearing the recorder.
  void Name(const Captions& captions) {
    for (int i = 0; i < kModeButtonCount; ++i) buttons.SetCaption(i, captions[static_cast<std::size_t>(i)]);
  }
  Captions CaptionsNow() const {
    Captions c;
    for (int i = 0; i < kModeButtonCount; ++i) c[static_cast<std::size_t>(i)] = buttons.Caption(i);
    return c;
  }
  // The lit positions; at most one is expected.
  std::vector<int> LitNow() const {
    // A list is returned instead of the first hit, so a second button left lit by mistake makes
    // the comparison fail.
    std::vector<int> lit;
    for (int i = 0; i < kModeButtonCount; ++i)
      if (buttons.Lit(i)) lit.push_back(i);
    return lit;
  }

  // The request and the focus are declared before the buttons because the initializer of `buttons`
  // passes them on. Members are built in this order and destroyed in reverse, so the buttons never
  // outlive what they refer to.
  RecordingModeRequest request;
  FakeFocus focus;
  CModeButtons buttons = WithFocus(request, focus);
};

// Position 3 is the first free one here, so that is where an unknown mode is learnt. The second
// set has no free button and forces a replacement.
const Captions kThreeNamed = {"USB", "LSB", "CW", "", "", "", "", ""};
const Captions kAllNamed = {"USB", "LSB", "CW", "FM", "RTTY", "CW-R", "FT8", "USB2"};

// One report from the rig link: the first fields set up the buttons, the request and the focus,
// and the last four are what must hold afterwards.
struct ShowModeCase {
  // Becomes the suffix of the test's name, so it must be unique within the suite and made of
  // letters, digits and underscores.
  const char* name;
  Captions before;
  std::string currentMode;
  std::optional<int> focused;
  std::string reported;
  Captions after;
  std::vector<int> lit;
  // The position the operator has chosen, or -1 for none. It is separate from the light: a known
  // mode can light button 2 and leave this at -1.
  int selected;
  std::vector<std::string> requests;
};

class ShowModeRule : public ModeButtonsTest, public ::testing::WithParamInterface<ShowModeCase> {};

TEST_P(ShowModeRule, LightsOrLearnsTheReportedMode) {
  const ShowModeCase& c = GetParam();
  Name(c.before);
  // The current mode decides whether a learnt name is requested: "FM" learnt while "USB" is
  // current gives one request, while "FM" is already current it gives none. It therefore has to be
  // set before the report.
  request.current = c.currentMode;
  focus.focused = c.focused;
  buttons.ShowMode(c.reported);
  EXPECT_THAT(CaptionsNow(), ElementsAreArray(c.after));
  EXPECT_THAT(LitNow(), ElementsAreArray(c.lit));
  EXPECT_EQ(buttons.SelectedMode(), c.selected);
  EXPECT_THAT(request.requests, ElementsAreArray(c.requests));
}

// An unknown name goes to the first free button, or to position 7 if there is none, and becomes
// the choice. A known name only moves the light, unless its own button has the focus. For "AM"
// with all eight named, "USB2" on position 7 is overwritten and the other seven captions stay.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShowModeRule,
    ::testing::Values(
        ShowModeCase{"FmLearntOnTheFourthButton", kThreeNamed, "USB", {}, "FM",
                     {"USB", "LSB", "CW", "FM", "", "", "", ""}, {3}, 3, {"FM"}},
        ShowModeCase{"LearntModeAlreadyCurrentIsNotRequestedAgain", kThreeNamed, "FM", {}, "FM",
                     {"USB", "LSB", "CW", "FM", "", "", "", ""}, {3}, 3, {}},
        ShowModeCase{"NinthModeReplacesTheLastButton", kAllNamed, "USB", {}, "AM",
                     {"USB", "LSB", "CW", "FM", "RTTY", "CW-R", "FT8", "AM"}, {7}, 7, {"AM"}},
        ShowModeCase{"FirstFreeButtonEvenBetweenNamedOnes",
                     {"USB", "", "CW", "", "", "", "", ""}, "", {}, "AM",
                     {"USB", "AM", "CW", "", "", "", "", ""}, {1}, 1, {"AM"}},
        ShowModeCase{"LastButtonTakesTheNameWhenTheFirstSevenAreNamed",
                     {"USB", "LSB", "CW", "FM", "RTTY", "CW-R", "FT8", ""}, "", {}, "AM",
                     {"USB", "LSB", "CW", "FM", "RTTY", "CW-R", "FT8", "AM"}, {7}, 7, {"AM"}},
        ShowModeCase{"KnownModeLightsWithoutBecomingTheChoice", kThreeNamed, "USB", {}, "CW",
                     kThreeNamed, {2}, -1, {}},
        ShowModeCase{"KnownModeOnTheFocusedButtonBecomesTheChoice", kThreeNamed, "USB", 2, "CW",
                     kThreeNamed, {2}, 2, {"CW"}},
        ShowModeCase{"FocusOnAnotherButtonDoesNotCount", kThreeNamed, "USB", 1, "CW", kThreeNamed,
                     {2}, -1, {}},
        ShowModeCase{"NamesCompareByCase", kThreeNamed, "", {}, "usb",
                     {"USB", "LSB", "CW", "usb", "", "", "", ""}, {3}, 3, {"usb"}},
        ShowModeCase{"EmptyNameChangesNothing", kThreeNamed, "USB", {}, "", kThreeNamed, {}, -1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The focused click chooses button 0 and requests "USB". The later report finds "LSB" on button 1
// without the focus, so only the light moves: the choice stays 0 and no second request is made.
TEST_F(ModeButtonsTest, RadioModeMovesTheLightButNotTheChoice) {
  Name(kThreeNamed);
  focus.focused = 0;
  buttons.OnButtonClicked(0);
  focus.focused.reset();
  buttons.ShowMode("LSB");
  EXPECT_THAT(LitNow(), ElementsAre(1));
  EXPECT_EQ(buttons.SelectedMode(), 0);
  EXPECT_THAT(request.requests, ElementsAre("USB"));
}

// One click on the three named buttons. Whether it counts as the operator's depends on `focused`
// matching `clicked`.
struct ClickCase {
  const char* name;
  int clicked;
  std::optional<int> focused;
  std::optional<int> selectedBefore;  // a button chosen by the operator before the click
  std::vector<int> lit;
  int selected;
  std::vector<std::string> requests;  // after the earlier choice
};

class ClickRule : public ModeButtonsTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClickRule, ActsOnlyForTheOperatorOnANamedButton) {
  const ClickCase& c = GetParam();
  Name(kThreeNamed);
  // The earlier choice is made through a real focused click, so the logic holds it as it would in
  // use. The "CW" report then puts the light on button 2 while the choice stays where it was, and
  // a restored light can be told from one that never moved.
  if (c.selectedBefore) {
    focus.focused = *c.selectedBefore;
    buttons.OnButtonClicked(*c.selectedBefore);
    // The radio moves on: the poll cycle takes its mode, and the light leaves the chosen button.
    request.current = "CW";
    buttons.ShowMode("CW");
    // Drops the request made by the earlier choice, so that the expected list holds only what the
    // tested click causes.
    request.requests.clear();
  }
  // Set only now because the preparation above needs the focus on its own button.
  focus.focused = c.focused;
  buttons.OnButtonClicked(c.clicked);
  EXPECT_THAT(LitNow(), ElementsAreArray(c.lit));
  EXPECT_EQ(buttons.SelectedMode(), c.selected);
  EXPECT_THAT(request.requests, ElementsAreArray(c.requests));
  EXPECT_THAT(CaptionsNow(), ElementsAreArray(kThreeNamed));
}

// A free button has no mode to ask for, so clicking it falls back on the existing choice: with
// button 0 chosen and button 2 lit, a click on 5 lights 0 again and requests nothing. Clicking the
// chosen button itself does send a request, since the radio has meanwhile moved to "CW".
INSTANTIATE_TEST_SUITE_P(
    Cases, ClickRule,
    ::testing::Values(
        ClickCase{"NamedButtonRequestsItsMode", 1, 1, {}, {1}, 1, {"LSB"}},
        ClickCase{"ClickWithoutFocusIsNotTheOperators", 1, {}, {}, {}, -1, {}},
        ClickCase{"FreeButtonWithNothingChosenChangesNothing", 5, 5, {}, {}, -1, {}},
        ClickCase{"FreeButtonRestoresTheChosenButtonsLight", 5, 5, 0, {0}, 0, {}},
        ClickCase{"ChosenButtonAgainRequestsItsModeAgain", 0, 0, 0, {0}, 0, {"USB"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A swap of the names on `clicked` and `other`, both positions counted from 0.
struct SwapCase {
  const char* name;
  Captions before;
  std::string radioMode;  // the latest news, lit before the swap
  int clicked, other;
  Captions after;
  std::vector<int> lit;
};

class SwapCommand : public ModeButtonsTest, public ::testing::WithParamInterface<SwapCase> {};

TEST_P(SwapCommand, KeepsTheRadiosModeLitAndAsksNothing) {
  const SwapCase& c = GetParam();
  Name(c.before);
  // The swap finds the button to light from this text. Without it both swapped buttons end up off,
  // as SwapWithoutRadioModeLeavesBothOff shows.
  buttons.SetLastModeText(c.radioMode);
  buttons.ShowMode(c.radioMode);
  request.current = c.radioMode;
  request.requests.clear();
  // The menu was opened on the clicked button, so it holds the focus; a swap is never a choice.
  focus.focused = c.clicked;
  // The partner's position is coded in the command: the first swap id plus 2 swaps the clicked
  // button with position 2.
  buttons.OnMenuCommand(c.clicked, menu134::kSwapFirst + c.other);
  EXPECT_THAT(CaptionsNow(), ElementsAreArray(c.after));
  EXPECT_THAT(LitNow(), ElementsAreArray(c.lit));
  // In the case where "LSB" arrives on the focused button, an ordinary report of that mode would
  // make it the choice and might request it. The swap must light it without either effect.
  EXPECT_EQ(buttons.SelectedMode(), -1);
  EXPECT_THAT(request.requests, ElementsAre());
  // Both buttons are cycled exactly once, the clicked one first.
  EXPECT_THAT(focus.cycled, ElementsAre(c.clicked, c.other));
  EXPECT_EQ(focus.focused, c.clicked) << "the focus stays on the button the menu was opened on";
  EXPECT_FALSE(buttons.ModeMenuBusy());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SwapCommand,
    ::testing::Values(
        SwapCase{"LitButtonMovesWithItsName", kThreeNamed, "LSB", 1, 2,
                 {"USB", "CW", "LSB", "", "", "", "", ""}, {2}},
        SwapCase{"NameArrivingOnTheFocusedButtonIsOnlyLit", kThreeNamed, "LSB", 2, 1,
                 {"USB", "CW", "LSB", "", "", "", "", ""}, {2}},
        SwapCase{"SwapWithAFreeButton", kThreeNamed, "USB", 0, 5,
                 {"", "LSB", "CW", "", "", "USB", "", ""}, {5}},
        SwapCase{"OtherButtonsKeepTheLight", kThreeNamed, "CW", 0, 1,
                 {"LSB", "USB", "CW", "", "", "", "", ""}, {2}}),
    [](const auto& info) { return std::string(info.param.name); });

// The click lights button 0, but no mode text from the radio was ever stored. After the swap there
// is nothing to match the names against, so the light is not carried over to "USB" on button 1.
TEST_F(ModeButtonsTest, SwapWithoutRadioModeLeavesBothOff) {
  Name(kThreeNamed);
  focus.focused = 0;
  buttons.OnButtonClicked(0);
  buttons.OnMenuCommand(0, menu134::kSwapFirst + 1);
  EXPECT_THAT(CaptionsNow(), ElementsAre("LSB", "USB", "CW", "", "", "", "", ""));
  EXPECT_THAT(LitNow(), ElementsAre());
}

// The light belongs to the position and not to the caption: button 1 stays lit with its name gone.
// Clearing all ignores which button the menu was opened on, here 2, and the mode already requested
// stays current.
TEST_F(ModeButtonsTest, ClearingNamesKeepsTheLightAndAsksNothing) {
  Name(kThreeNamed);
  focus.focused = 1;
  buttons.OnButtonClicked(1);
  request.requests.clear();

  buttons.OnMenuCommand(1, menu134::kClearOne);
  EXPECT_THAT(CaptionsNow(), ElementsAre("USB", "", "CW", "", "", "", "", ""));
  EXPECT_THAT(LitNow(), ElementsAre(1));

  buttons.OnMenuCommand(2, menu134::kClearAll);
  EXPECT_THAT(CaptionsNow(), ElementsAre("", "", "", "", "", "", "", ""));
  EXPECT_THAT(LitNow(), ElementsAre(1));
  EXPECT_THAT(request.requests, ElementsAre());
  EXPECT_EQ(request.current, "LSB");
}

TEST_F(ModeButtonsTest, OtherCommandsAndPositionsAreIgnored) {
  Name(kThreeNamed);
  int changes = 0;
  // Attached after the naming, so that only changes caused by the ignored calls would be counted.
  buttons.SetChangeListener([&] { ++changes; });
  // The first id past the swap range; valid partners end at kSwapCount - 1.
  buttons.OnMenuCommand(0, menu134::kSwapFirst + menu134::kSwapCount);  // 32790
  buttons.OnMenuCommand(8, menu134::kClearAll);
  buttons.OnMenuCommand(-1, menu134::kClearOne);
  buttons.SelectModeButton(8);
  buttons.SelectModeButton(-1);
  EXPECT_THAT(CaptionsNow(), ElementsAreArray(kThreeNamed));
  EXPECT_EQ(changes, 0);
  EXPECT_THAT(request.requests, ElementsAre());
}

// The label is the position plus one, three spaces and the caption. The mark is added even to a
// free button, as for position 7.
TEST_F(ModeButtonsTest, SwapMenuItemsNumberEveryPositionAndMarkTheClickedOne) {
  Name(kThreeNamed);
  EXPECT_THAT(buttons.SwapMenuItemTexts(2),
              ElementsAre("1   USB", "2   LSB", "3   CW[選択]", "4   ", "5   ", "6   ", "7   ", "8   "));
  EXPECT_THAT(buttons.SwapMenuItemTexts(7),
              ElementsAre("1   USB", "2   LSB", "3   CW", "4   ", "5   ", "6   ", "7   ", "8   [選択]"));
}

// Zero stands both for no light and for the first button lit, so the saved value alone cannot tell
// the two apart.
TEST_F(ModeButtonsTest, SavedPositionIsTheHighestLitOrZero) {
  Name(kAllNamed);
  EXPECT_EQ(buttons.LitPositionToSave(), 0);
  buttons.ShowMode("FT8");
  EXPECT_EQ(buttons.LitPositionToSave(), 6);
}

// A view as the buttons paint it: every position with its caption and lit state.
class PaintedView final : public IModeButtonsView {
 public:
  bool HasFocus(int position) const override { return focused == position; }
  void CycleEnabled(int) override {}
  void GiveFocus(int) override {}
  void ShowButton(int position, const std::string& caption, bool lit) override {
    // Caption and light are folded into one string, so a single comparison checks both. `at`
    // throws if a position outside 0 to 7 is painted.
    shown.at(static_cast<std::size_t>(position)) = lit ? "[" + caption + "]" : caption;
    ++paints;
  }
  std::optional<int> focused;
  Captions shown;
  int paints = 0;
};

TEST(ModeButtonsView, IsPaintedWhenAttachedAndAfterEveryChangeAndAskedForTheFocus) {
  RecordingModeRequest request;
  CModeButtons buttons(request);
  buttons.SetCaption(0, "USB");
  buttons.SetCaption(1, "LSB");
  PaintedView view;
  // The captions were set before any view existed, so they can only appear if attaching paints
  // every button at once.
  buttons.AttachView(&view);
  EXPECT_THAT(view.shown, ElementsAre("USB", "LSB", "", "", "", "", "", ""));

  view.focused = 1;  // the operator's own click
  buttons.OnButtonClicked(1);
  EXPECT_THAT(view.shown, ElementsAre("USB", "[LSB]", "", "", "", "", "", ""));
  EXPECT_THAT(request.requests, ElementsAre("LSB"));
  view.focused.reset();  // not the operator's: the view is painted back as the logic has it
  // Puts a light in the view that the logic knows nothing of. The click without focus must change
  // no state and yet repaint, which removes the false light from button 0.
  view.shown[0] = "[USB]";
  buttons.OnButtonClicked(0);
  EXPECT_THAT(view.shown, ElementsAre("USB", "[LSB]", "", "", "", "", "", ""));

  buttons.AttachView(nullptr);
  // Taken after detaching, so any later paint of the old view would show as a difference. The
  // focus set on it below must not be consulted either.
  const int paints = view.paints;
  buttons.SetCaption(2, "CW");
  view.focused = 2;
  buttons.OnButtonClicked(2);
  EXPECT_EQ(view.paints, paints);
  EXPECT_THAT(request.requests, ElementsAre("LSB"));  // without a view no click is the operator's
}

// Selecting a button directly needs no focus, unlike a click, so the request goes through even
// with no view attached.
TEST(RigLinkModeRequest, WritesTheSharedCurrentMode) {
  RigLinkState state;
  RigLinkModeRequest request(state);
  CModeButtons buttons(request);  // no view: nothing holds the focus
  buttons.SetCaption(3, "RTTY");
  buttons.SelectModeButton(3);
  EXPECT_EQ(state.currentMode, "RTTY");
}

}  // namespace
}  // namespace tavro
