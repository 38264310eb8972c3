/*
 * Binds the panel template's control numbers to panel state and operations through three constant
 * tables: step boxes, step edits and options. A user's action goes from control number through a
 * Find function to a binding, which leads to the panel call. Painting runs the other way:
 * ShowPanel walks the same tables and pushes the panel's state to the view. Nothing is stored here
 * besides the tables, so the panel stays the one source of what is shown.
 */
#include "panel/panel_controls.h"

#include <array>

#include "resources/template103_ids.h"

namespace tavro {
namespace {

namespace t103 = template103;

// Filled column by column, so a box sits at column * kStepRows + row: with five rows, column 2,
// row 3 is entry 13.
constexpr std::array<StepBoxBinding, kStepColumns * kStepRows> kStepBoxes = [] {
  std::array<StepBoxBinding, kStepColumns * kStepRows> boxes{};
  std::size_t i = 0;
  for (std::size_t column = 0; column < kAllStepColumns.size(); ++column)
    for (std::size_t row = 0; row < kStepRows; ++row)
      boxes[i++] = {t103::kStepBoxes[column][row], kAllStepColumns[column], static_cast<int>(row)};
  return boxes;
}();

// Row r has its angle at entry 2r and its interval at 2r + 1, so row 3 fills entries 6 and 7.
constexpr std::array<StepEditBinding, 2 * kStepRows> kStepEdits = [] {
  std::array<StepEditBinding, 2 * kStepRows> edits{};
  std::size_t i = 0;
  for (std::size_t row = 0; row < kStepRows; ++row) {
    edits[i++] = {t103::kAngleEdits[row], static_cast<int>(row), StepValue::Angle};
    edits[i++] = {t103::kIntervalEdits[row], static_cast<int>(row), StepValue::Interval};
  }
  return edits;
}();

constexpr std::array<OptionBinding, 3> kOptions = {{
    {t103::kFollowOutside, &CMyProjectDlg::FollowOutsideChecked,
     [](CMyProjectDlg& panel, bool checked) { panel.OnFollowOutsideClicked(checked); }},
    // The panel toggles "Wheel" itself; the box's own toggling is undone by the repaint it asks for.
    {t103::kWheel, &CMyProjectDlg::WheelOn, [](CMyProjectDlg& panel, bool) { panel.OnWheelClicked(); }},
    {t103::kLogSsb, &CMyProjectDlg::LogSsbAsLsbUsb,
     [](CMyProjectDlg& panel, bool checked) { panel.OnLogSsbClicked(checked); }},
}};

// The result points into a table that lives as long as the program, so callers may keep it.
template <class Binding, std::size_t N>
const Binding* Find(const std::array<Binding, N>& table, int controlId) {
  for (const Binding& b : table)
    if (b.controlId == controlId) return &b;
  return nullptr;
}

}  // namespace

std::span<const StepBoxBinding> StepBoxBindings() { return kStepBoxes; }
std::span<const StepEditBinding> StepEditBindings() { return kStepEdits; }
std::span<const OptionBinding> OptionBindings() { return kOptions; }

const StepBoxBinding* FindStepBox(int controlId) { return Find(kStepBoxes, controlId); }
const StepEditBinding* FindStepEdit(int controlId) { return Find(kStepEdits, controlId); }
const OptionBinding* FindOption(int controlId) { return Find(kOptions, controlId); }

void OnStepEdited(CMyProjectDlg& panel, const StepEditBinding& edit, std::string text) {
  if (edit.value == StepValue::Interval) panel.OnIntervalEdited(edit.row, std::move(text));
  else panel.OnAngleEdited(edit.row, std::move(text));
}

// Each bit is tested on its own, so one call can repaint several parts.
void ShowPanel(const CMyProjectDlg& panel, unsigned what, IPanelControls& controls) {
  if (what & kDisplayChanged) controls.ShowDisplay(panel.DisplayText());
  if (what & kDialChanged) controls.RepaintDial();
  if (what & kStepTableChanged) {
    // Every box is set, not just the selected one, so the box of the previous row is cleared in
    // the same pass.
    for (const StepBoxBinding& box : kStepBoxes)
      controls.ShowChecked(box.controlId, panel.Steps().SelectedRow(box.column) == box.row);
    for (const StepEditBinding& edit : kStepEdits) {
      controls.ShowText(edit.controlId, edit.value == StepValue::Interval ? panel.Steps().IntervalText(edit.row)
                                                                           : panel.Steps().AngleText(edit.row));
    }
  }
  if (what & kOptionsChanged) {
    // The state comes from the panel, not the box, so a click the panel did not take is undone
    // here.
    for (const OptionBinding& option : kOptions) controls.ShowChecked(option.controlId, (panel.*option.shows)());
  }
}

}  // namespace tavro
