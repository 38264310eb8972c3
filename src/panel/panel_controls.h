#pragma once
// Which control of the panel's template shows which part of the panel, how it shows it, and
// which operation a user's action on it is: the one table both front ends bind their widgets by.
// A view paints its controls by their numbers through IPanelControls; what it paints, and when,
// comes from here.

#include <span>
#include <string>

#include "panel/panel_types.h"
#include "panel/remote_panel.h"

namespace tavro {

// A box of the step table: the column it sets and the row it picks there.
struct StepBoxBinding {
  int controlId;
  StepColumn column;
  int row;
};

// An edit of the step table: its row and which of the row's two values it holds.
enum class StepValue { Angle, Interval };
struct StepEditBinding {
  int controlId;
  int row;
  StepValue value;
};

// An option's check box: the flag it shows and what the operator's click does, given the box's
// state after the click.
struct OptionBinding {
  int controlId;
  bool (CMyProjectDlg::*shows)() const;
  void (*clicked)(CMyProjectDlg& panel, bool checked);
};

std::span<const StepBoxBinding> StepBoxBindings();    // twenty, column by column
std::span<const StepEditBinding> StepEditBindings();  // ten, row by row, the angle first
std::span<const OptionBinding> OptionBindings();      // 1005, 1255, 1024
// The binding of control `controlId`, or nullptr when it is none of that kind.
const StepBoxBinding* FindStepBox(int controlId);
const StepEditBinding* FindStepEdit(int controlId);
const OptionBinding* FindOption(int controlId);

// The operator typed into a step edit: the text counts at the next apply.
void OnStepEdited(CMyProjectDlg& panel, const StepEditBinding& edit, std::string text);

// The panel's controls as a view has them, found by their template numbers.
class IPanelControls {
 public:
  virtual ~IPanelControls() = default;
  // The frequency display's text; the view tells a screen reader when it changes.
  virtual void ShowDisplay(const std::string& text) = 0;
  virtual void RepaintDial() = 0;
  // Both touch a control only where it shows something else, so a repaint never moves the caret
  // of an edit being typed in nor sends a change notice for nothing.
  virtual void ShowChecked(int controlId, bool on) = 0;
  virtual void ShowText(int controlId, const std::string& text) = 0;
};

inline constexpr unsigned kWholePanel = kDisplayChanged | kDialChanged | kStepTableChanged | kOptionsChanged;

// Paints on `controls` the parts that `what` names (PanelChange bits), from the panel's state.
void ShowPanel(const CMyProjectDlg& panel, unsigned what, IPanelControls& controls);

}  // namespace tavro
