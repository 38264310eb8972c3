/*
 * Keeps one table that ties the template's control numbers to fields of the page, and moves values
 * both ways through it. ShowPageState walks the table and pushes fields and enabling into a view;
 * the Take functions write one edit into its field and then let TellPage call the matching
 * handler. Entries hold function pointers that receive the page as an argument, so the table keeps
 * no page of its own. It is built on the first PageControls call and is read-only from then on.
 */
#include "riglink/rig_page_controls.h"

#include <algorithm>
#include <vector>

#include "resources/template102.h"

namespace tavro {
namespace {

namespace t102 = template102;

using FlagField = bool& (*)(CForm1Dlg&, int);
using IndexField = int& (*)(CForm1Dlg&, int);
using TextField = std::string& (*)(CForm1Dlg&, int);
using EnabledRule = bool (*)(const CForm1Dlg&, int);

// The return type follows the member, and the instantiation's address must convert to FlagField,
// IndexField or TextField. Binding a bool member to a TextBox therefore fails to compile.
template <auto Member>
auto& RowField(CForm1Dlg& page, int rig) {
  return page.Row(rig).*Member;
}
// The rig number is ignored but kept so that group entries fit the same pointer types as row
// entries. They can therefore carry rig -1, which RowField could not take: Row(-1) throws from
// at().
template <auto Member>
auto& HamlogField(CForm1Dlg& page, int) {
  return page.Hamlog().*Member;
}
template <auto Member>
auto& ExtIfField(CForm1Dlg& page, int) {
  return page.ExtIf().*Member;
}
// Reads the enabling the page last stored and works nothing out, so the answer is as fresh as the
// last UpdateRowEnabling for that rig.
template <bool RowEnabling::*Member>
bool RowEnabled(const CForm1Dlg& page, int rig) {
  return page.Enabling(rig).*Member;
}

// Sets the value kind and its pointer together, because ShowPageState calls flag without a null
// test. The other two pointers stay null, which is how TakeSelection and TakeText refuse a check
// box.
PageControl CheckBox(int id, int rig, ControlEdit edit, FlagField field, EnabledRule enabled = nullptr) {
  PageControl c{id, rig, ControlValue::kCheck, edit};
  c.flag = field;
  c.enabled = enabled;
  return c;
}
PageControl Selector(int id, int rig, ControlEdit edit, IndexField field, EnabledRule enabled = nullptr) {
  PageControl c{id, rig, ControlValue::kSelection, edit};
  c.index = field;
  c.enabled = enabled;
  return c;
}
PageControl TextBox(int id, int rig, ControlEdit edit, TextField field, EnabledRule enabled = nullptr) {
  PageControl c{id, rig, ControlValue::kText, edit};
  c.text = field;
  c.enabled = enabled;
  return c;
}

void AddRigRow(std::vector<PageControl>& out, int rig) {
  using E = ControlEdit;
  const t102::RigRowIds& id = t102::kRigRowIds[static_cast<std::size_t>(rig)];
  // "使用する" is never greyed out: it is how a rig in use is switched off.
  out.push_back(CheckBox(id.use, rig, E::kUse, &RowField<&RigRow::use>));
  out.push_back(CheckBox(id.read, rig, E::kRead, &RowField<&RigRow::read>, &RowEnabled<&RowEnabling::read>));
  out.push_back(Selector(id.kind, rig, E::kKind, &RowField<&RigRow::kind>, &RowEnabled<&RowEnabling::kind>));
  out.push_back(Selector(id.com, rig, E::kSetting, &RowField<&RigRow::com>, &RowEnabled<&RowEnabling::com>));
  out.push_back(Selector(id.speed, rig, E::kSetting, &RowField<&RigRow::speed>, &RowEnabled<&RowEnabling::speed>));
  out.push_back(TextBox(id.rigId, rig, E::kSetting, &RowField<&RigRow::rigId>, &RowEnabled<&RowEnabling::rigId>));
  out.push_back(TextBox(id.pcId, rig, E::kSetting, &RowField<&RigRow::pcId>, &RowEnabled<&RowEnabling::pcId>));
  out.push_back(
      CheckBox(id.trxSend, rig, E::kSetting, &RowField<&RigRow::trxSend>, &RowEnabled<&RowEnabling::trxSend>));
  out.push_back(CheckBox(id.dtrRts, rig, E::kSetting, &RowField<&RigRow::dtrRts>, &RowEnabled<&RowEnabling::dtrRts>));
  out.push_back(
      CheckBox(id.offsetOn, rig, E::kSetting, &RowField<&RigRow::offsetOn>, &RowEnabled<&RowEnabling::offsetOn>));
  out.push_back(
      TextBox(id.offsetMHz, rig, E::kSetting, &RowField<&RigRow::offsetMHz>, &RowEnabled<&RowEnabling::offsetMHz>));
  out.push_back(TextBox(id.digits, rig, E::kSetting, &RowField<&RigRow::digits>, &RowEnabled<&RowEnabling::digits>));
}

void AddHamlogGroup(std::vector<PageControl>& out) {
  using E = ControlEdit;
  out.push_back(CheckBox(t102::kHamlogUse, -1, E::kSetting, &HamlogField<&HamlogGroup::use>));
  out.push_back(CheckBox(t102::kHamlogRead, -1, E::kSetting, &HamlogField<&HamlogGroup::read>));
  out.push_back(CheckBox(t102::kHamlogModeOff, -1, E::kSetting, &HamlogField<&HamlogGroup::modeOff>));
  out.push_back(CheckBox(t102::kKmwpcUse, -1, E::kSetting, &HamlogField<&HamlogGroup::kmwpc>));
  out.push_back(TextBox(t102::kHamlogFolder, -1, E::kSetting, &HamlogField<&HamlogGroup::folder>));
}

// The external-port controls stay hidden, but they show what will be saved, as they always have.
void AddHiddenGroup(std::vector<PageControl>& out) {
  using E = ControlEdit;
  // With kShownOnly the Take functions return before writing, so an edit that a view reports by
  // mistake cannot change what is saved.
  out.push_back(CheckBox(t102::kExtUse, -1, E::kShownOnly, &ExtIfField<&ExtIfGroup::use>));
  out.push_back(CheckBox(t102::kExtCrossCable, -1, E::kShownOnly, &ExtIfField<&ExtIfGroup::crossCable>));
  out.push_back(Selector(t102::kExtCom, -1, E::kShownOnly, &ExtIfField<&ExtIfGroup::com>));
  out.push_back(TextBox(t102::kExtId, -1, E::kShownOnly, &ExtIfField<&ExtIfGroup::extId>));
  out.push_back(CheckBox(t102::kDualCivUse, -1, E::kShownOnly, &ExtIfField<&ExtIfGroup::dualCivUse>));
}

std::vector<PageControl> BuildControls() {
  std::vector<PageControl> out;
  for (int rig = 0; rig < kRigCount; ++rig) AddRigRow(out, rig);
  AddHamlogGroup(out);
  AddHiddenGroup(out);
  return out;
}

// The field must already hold the new value here, since the page's handlers work from the row and
// are passed only the rig number.
void TellPage(CForm1Dlg& page, const PageControl& control) {
  switch (control.edit) {
    case ControlEdit::kUse:
      page.OnUseClicked(control.rig);
      break;
    case ControlEdit::kRead:
      page.OnReadClicked(control.rig);
      break;
    case ControlEdit::kKind:
      page.OnKindChanged(control.rig);
      break;
    case ControlEdit::kSetting:
      page.OnSettingChanged();
      break;
    case ControlEdit::kShownOnly:
      break;
  }
}

}  // namespace

std::span<const PageControl> PageControls() {
  static const std::vector<PageControl> kControls = BuildControls();
  return kControls;
}

// The pointer leads into the static table and stays valid until the program ends. Callers must
// expect null for a number that is not bound.
const PageControl* FindPageControl(int id) {
  const auto controls = PageControls();
  const auto it = std::find_if(controls.begin(), controls.end(), [id](const PageControl& c) { return c.id == id; });
  return it == controls.end() ? nullptr : &*it;
}

void ShowPageState(CForm1Dlg& page, IPageControlView& view) {
  for (const PageControl& c : PageControls()) {
    switch (c.value) {
      case ControlValue::kCheck:
        view.ShowCheck(c.id, c.flag(page, c.rig));
        break;
      case ControlValue::kSelection:
        view.ShowSelection(c.id, c.index(page, c.rig));
        break;
      case ControlValue::kText:
        view.ShowText(c.id, c.text(page, c.rig));
        break;
    }
    // Without a rule the view is told nothing, so the widget keeps whatever enabling it was built
    // with.
    if (c.enabled) view.ShowEnabled(c.id, c.enabled(page, c.rig));
  }
}

// The handler may change the field again: a failed open clears `use`, so the row can hold false
// after a call with true. Read the state back from the page, not from `checked`.
void TakeCheck(CForm1Dlg& page, const PageControl& control, bool checked) {
  if (control.edit == ControlEdit::kShownOnly || !control.flag) return;
  control.flag(page, control.rig) = checked;
  TellPage(page, control);
}

// The index is stored without a range check, -1 for no selection included; code that uses it has
// to cope, as BaudFor does for the speed.
void TakeSelection(CForm1Dlg& page, const PageControl& control, int index) {
  if (control.edit == ControlEdit::kShownOnly || !control.index) return;
  control.index(page, control.rig) = index;
  TellPage(page, control);
}

void TakeText(CForm1Dlg& page, const PageControl& control, const std::string& text) {
  if (control.edit == ControlEdit::kShownOnly || !control.text) return;
  control.text(page, control.rig) = text;
  TellPage(page, control);
}

}  // namespace tavro
