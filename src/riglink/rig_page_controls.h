#pragma once
// The rig-control page's typed state bound to its template's controls: for every control that
// shows a value, the field it shows, what greys it out and which of the page's handlers an edit
// of it calls. Both front ends build their widgets from the template and then show and take values
// through this table, so what a control shows and what an edit of it does are written once; a
// view keeps only what its toolkit needs (which signal or notification is an edit, how a widget is
// set).

#include <span>
#include <string>

#include "riglink/rig_page.h"

namespace tavro {

// What a control holds.
enum class ControlValue { kCheck, kSelection, kText };

// What the page is told when the operator changes a control.
enum class ControlEdit {
  kShownOnly,  // a hidden control: it shows what will be saved and takes no edits
  kUse,        // OnUseClicked
  kRead,       // OnReadClicked
  kKind,       // OnKindChanged
  kSetting,    // OnSettingChanged
};

struct PageControl {
  int id = 0;    // the control's number in the template
  int rig = -1;  // 0..2 for a control of a rig row, -1 for the HAMLOG group and the hidden ones
  ControlValue value = ControlValue::kCheck;
  ControlEdit edit = ControlEdit::kShownOnly;
  // The field it shows; the one that matches `value` is set.
  bool& (*flag)(CForm1Dlg& page, int rig) = nullptr;
  int& (*index)(CForm1Dlg& page, int rig) = nullptr;
  std::string& (*text)(CForm1Dlg& page, int rig) = nullptr;
  // Whether the page lets it take input; null for a control the page never greys out.
  bool (*enabled)(const CForm1Dlg& page, int rig) = nullptr;
};

// Every bound control: the three rig rows, the HAMLOG group, the hidden external-port group.
std::span<const PageControl> PageControls();
// The bound control with number `id`, or null.
const PageControl* FindPageControl(int id);

// How a view sets its widgets.
class IPageControlView {
 public:
  virtual ~IPageControlView() = default;
  virtual void ShowCheck(int id, bool checked) = 0;
  virtual void ShowSelection(int id, int index) = 0;  // -1: no selection
  virtual void ShowText(int id, const std::string& text) = 0;
  virtual void ShowEnabled(int id, bool enabled) = 0;
};

// Shows the page's state in every bound control: values, and enabling where the page rules it.
void ShowPageState(CForm1Dlg& page, IPageControlView& view);

// The operator changed control `control` to this value: it goes into the page's state and the
// page's handler for the control runs. A control that takes no edits is left alone.
void TakeCheck(CForm1Dlg& page, const PageControl& control, bool checked);
void TakeSelection(CForm1Dlg& page, const PageControl& control, int index);
void TakeText(CForm1Dlg& page, const PageControl& control, const std::string& text);

}  // namespace tavro
