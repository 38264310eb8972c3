// The table the panel's views bind their controls by: every step box, step edit and option of the
// template bound once to its part of the panel, painted from the panel's state for the parts a
// change names, and the operator's actions on them reaching the panel's operations.

#include "panel/panel_controls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "resources/template103.h"
#include "support/fakes.h"

namespace tavro {
namespace {

namespace t103 = template103;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

// A view that remembers what it was last told to show, control by control.
class RecordingControls final : public IPanelControls {
 public:
  // The display texts are kept as a history, so a repeated paint shows up. The two maps keep only
  // the last value for each control, and a missing key means the control was never painted.
  void ShowDisplay(const std::string& text) override { display.push_back(text); }
  void RepaintDial() override { ++dialRepaints; }
  void ShowChecked(int controlId, bool on) override { checked[controlId] = on; }
  void ShowText(int controlId, const std::string& text) override { texts[controlId] = text; }

  std::vector<std::string> display;
  int dialRepaints = 0;
  std::map<int, bool> checked;
  std::map<int, std::string> texts;
};

class PanelControls : public ::testing::Test {
 protected:
  PanelControls() {
    PanelSettings settings;
    // Every row gets a different value, so a binding to the wrong row shows up as a wrong text.
    settings.angle = {10, 20, 30, 40, 50};
    settings.interval = {1, 2, 3, 4, 5};
    // One entry for each step column. The first three equal the row they select, while the stored
    // 9 selects row 4.
    settings.stepRow = {2, 0, 3, 9};  // 9: the 1 MHz row
    settings.followOutside = true;
    settings.wheel = false;
    settings.logSsbAsLsbUsb = true;
    panel.Initialize(settings);
  }

  // Declared before the panel, which is constructed with it and so must be destroyed first.
  testing::FakeTimers timers;
  CMyProjectDlg panel{timers};
  RecordingControls view;
};

// The bindings are checked from both sides: from the template's tables through the lookups, then
// from the binding lists back to the template. The first finds controls left unbound or bound to
// the wrong place, the second finds ids bound twice or to a control of the wrong kind.
TEST_F(PanelControls, EveryStepBoxEditAndOptionOfTheTemplateIsBoundOnceToItsPart) {
  std::set<int> ids;
  for (std::size_t column = 0; column < t103::kStepBoxes.size(); ++column) {
    for (std::size_t row = 0; row < kStepRows; ++row) {
      const StepBoxBinding* box = FindStepBox(t103::kStepBoxes[column][row]);
      // Must stop the test here, since the pointer is dereferenced next.
      ASSERT_NE(box, nullptr) << column << "/" << row;
      EXPECT_EQ(box->column, kAllStepColumns[column]);
      EXPECT_EQ(box->row, static_cast<int>(row));
    }
    const StepEditBinding* angle = FindStepEdit(t103::kAngleEdits[column]);
    const StepEditBinding* interval = FindStepEdit(t103::kIntervalEdits[column]);
    ASSERT_TRUE(angle && interval);
    EXPECT_EQ(angle->row, static_cast<int>(column));
    EXPECT_EQ(angle->value, StepValue::Angle);
    EXPECT_EQ(interval->row, static_cast<int>(column));
    EXPECT_EQ(interval->value, StepValue::Interval);
  }
  // Each bound control exists in the template with the kind that shows what it is bound to.
  const auto expectKind = [&ids](int id, std::initializer_list<t103::ControlKind> kinds) {
    // The set is shared by all three lists, so an id used once as a step box and once as an option
    // is caught too.
    EXPECT_TRUE(ids.insert(id).second) << id << " bound twice";
    const t103::ControlSpec* def = t103::FindControl(id);
    ASSERT_NE(def, nullptr) << id;
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), def->kind), kinds.end()) << id;
  };
  for (const StepBoxBinding& box : StepBoxBindings()) expectKind(box.controlId, {t103::ControlKind::Toggle});
  for (const StepEditBinding& edit : StepEditBindings()) expectKind(edit.controlId, {t103::ControlKind::Edit});
  for (const OptionBinding& option : OptionBindings()) expectKind(option.controlId, {t103::ControlKind::Check});
  // Four columns of five step boxes make 20, five angle and five interval edits make 10, and three
  // options complete the 33.
  EXPECT_EQ(ids.size(), 33u);
  // Controls that are not in the tables, and the id 0, must give null from each lookup, so a
  // caller can try them in turn.
  for (const int other : {t103::kApplyButton, t103::kDisplay, t103::kModeButtons[0], 0}) {
    EXPECT_EQ(FindStepBox(other), nullptr);
    EXPECT_EQ(FindStepEdit(other), nullptr);
    EXPECT_EQ(FindOption(other), nullptr);
  }
}

TEST_F(PanelControls, TheWholePanelIsPaintedFromItsState) {
  ShowPanel(panel, kWholePanel, view);
  EXPECT_THAT(view.display, ElementsAre("    7.000000"));
  EXPECT_EQ(view.dialRepaints, 1);
  for (std::size_t column = 0; column < t103::kStepBoxes.size(); ++column) {
    // The rows expected from the settings above, with the stored 9 turned into row 4.
    const int selected = std::array{2, 0, 3, 4}[column];
    for (std::size_t row = 0; row < kStepRows; ++row)
      EXPECT_EQ(view.checked.at(t103::kStepBoxes[column][row]), static_cast<int>(row) == selected) << column << "/" << row;
  }
  // Index 3 is the fourth row, set to 40 and 4 in the fixture.
  EXPECT_EQ(view.texts.at(t103::kAngleEdits[3]), "40");
  EXPECT_EQ(view.texts.at(t103::kIntervalEdits[3]), "4");
  EXPECT_EQ(view.texts.size(), 10u);
  EXPECT_TRUE(view.checked.at(t103::kFollowOutside));
  EXPECT_FALSE(view.checked.at(t103::kWheel));
  EXPECT_TRUE(view.checked.at(t103::kLogSsb));
}

TEST_F(PanelControls, AChangeRepaintsOnlyThePartsItNames) {
  ShowPanel(panel, kOptionsChanged, view);
  // The map is ordered by control id, so the pairs must be listed in ascending id order and not in
  // the order they are painted.
  EXPECT_THAT(view.checked, ElementsAre(Pair(t103::kFollowOutside, true), Pair(t103::kLogSsb, true),
                                        Pair(t103::kWheel, false)));
  EXPECT_THAT(view.texts, IsEmpty());
  EXPECT_THAT(view.display, IsEmpty());
  EXPECT_EQ(view.dialRepaints, 0);

  // A fresh recorder is needed because the first one still holds the three options.
  RecordingControls steps;
  // Change flags combine with a bitwise or. The two together cover all 20 boxes and 10 edits but
  // leave the display alone.
  ShowPanel(panel, kStepTableChanged | kRepeatChanged, steps);
  EXPECT_EQ(steps.checked.size(), 20u);
  EXPECT_EQ(steps.texts.size(), 10u);
  EXPECT_THAT(steps.display, IsEmpty());
}

TEST_F(PanelControls, TheOperatorsActionsReachThePanelAndItsNewsTheView) {
  // Joins the panel to the view, so each check on `view` below also proves that the panel
  // announced the change. Nothing has been painted yet: a key appears only once its part is
  // reported.
  panel.SetChangeListener([this](unsigned what) { ShowPanel(panel, what, view); });

  FindOption(t103::kFollowOutside)->clicked(panel, false);
  EXPECT_FALSE(view.checked.at(t103::kFollowOutside));
  // "Wheel" turns over whatever the box shows after the click.
  FindOption(t103::kWheel)->clicked(panel, false);
  EXPECT_TRUE(panel.WheelOn());
  EXPECT_TRUE(view.checked.at(t103::kWheel));
  FindOption(t103::kLogSsb)->clicked(panel, false);
  EXPECT_FALSE(panel.LogSsbAsLsbUsb());

  // Typed text is kept as it stands, even "x"; it is judged only when the settings are applied.
  OnStepEdited(panel, *FindStepEdit(t103::kIntervalEdits[1]), "250");
  OnStepEdited(panel, *FindStepEdit(t103::kAngleEdits[1]), "x");
  EXPECT_EQ(panel.Steps().IntervalText(1), "250");
  EXPECT_EQ(panel.Steps().AngleText(1), "x");
  // Apply reads intervals before angles: the bad angle is named, the interval taken.
  EXPECT_EQ(panel.ApplyStepSettings(), t103::kAngleEdits[1]);
  // Both edits are repainted by the apply: the accepted interval shows 250, and the refused "x"
  // gives way to 20, the angle row 1 had from the settings.
  EXPECT_EQ(view.texts.at(t103::kIntervalEdits[1]), "250");
  EXPECT_EQ(view.texts.at(t103::kAngleEdits[1]), "20");

  const StepBoxBinding* box = FindStepBox(t103::kStepBoxes[1][4]);
  // Column 1 started on row 0, so choosing row 4 must check the new box and uncheck the old one: a
  // column has one selected row.
  panel.SelectStep(box->column, box->row);
  EXPECT_TRUE(view.checked.at(t103::kStepBoxes[1][4]));
  EXPECT_FALSE(view.checked.at(t103::kStepBoxes[1][0]));
}

}  // namespace
}  // namespace tavro
