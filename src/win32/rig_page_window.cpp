/*
 * Runs the rig page's dialog: it fills and names the controls, passes the operator's edits to the
 * page logic and repaints from the logic's state. An edit arrives in OnCommand, is taken into
 * CForm1Dlg through the page's control table, and Refresh then writes the whole state back through
 * Painter. The m_refreshing flag keeps those writes from being taken for new edits. Context menus
 * are offered in turn to the network COM menu, the COM names and the kind selector's data modes,
 * with the page's own menu as the last resort. Dropped files go to the handler given at
 * construction.
 */
#include "win32/rig_page_window.h"

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <map>
#include <utility>

#include "platform/wide_text_win32.h"
#include "resources/dialog_pages.h"
#include "resources/operator_texts.h"
#include "resources/template102.h"
#include "platform/serial_port_list.h"
#include "protocols/rig_kinds.h"
#include "riglink/data_mode_menu.h"
#include "riglink/network_ports.h"
#include "riglink/port_map.h"
#include "riglink/rig_page_controls.h"
#include "win32/control_accessible.h"
#include "win32/control_text.h"
#include "win32/menu_items.h"
#include "win32/page_text_fit.h"

namespace tavro::win32 {
namespace {

namespace t102 = template102;

// An index outside the list clears the selection: in a list of five, 5 becomes -1. CB_GETCURSEL
// also gives -1 for no selection, so the comparison works for that case too and an unchanged box
// is left alone.
void SetComboIndex(HWND combo, int index) {
  const int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
  if (index < -1 || index >= count) index = -1;
  if (static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0)) != index)
    ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

}  // namespace

RigPageWindow::RigPageWindow(HWND parent, CForm1Dlg& page, DropHandler onDrop)
    : m_page(page), m_onDrop(std::move(onDrop)) {
  MakeDialog(parent, RigPageTemplate().Bytes());
  m_page.SetChangeListener([this] { Refresh(); });
  Refresh();
}

// Returns false when the menu does not apply (no port map, not a COM selector, or no COM chosen in
// the row), so that the caller can try another menu. True means a menu was shown, even if it was
// dismissed without a choice.
bool RigPageWindow::OnComMenu(HWND control, POINT screen) {
  if (m_portMap == nullptr) return false;
  int rig = -1;
  for (int r = 0; r < kRigCount; ++r)
    if (control == Item(t102::kRigRowIds[static_cast<std::size_t>(r)].com)) rig = r;
  if (rig < 0 || m_page.Row(rig).com < 0) return false;
  const int com = m_page.Row(rig).com;
  const bool network = KindTraits(m_page.Row(rig).kind).transport == Transport::kNetwork;
  const std::vector<PortChoice> choices = PortChoices(network, com, *m_portMap, ListSerialPorts(),
                                                      network ? RigctldModels() : std::vector<hamlib::HamlibModel>{});
  HMENU menu = ::CreatePopupMenu();
  std::map<std::vector<std::string>, HMENU> submenus;
  // Finds or creates the submenu for a path, one level at a time. For {"A", "B"} it first resolves
  // {"A"} in the top menu, then {"A", "B"} inside that. Keying by the whole prefix keeps submenus
  // of the same name under different parents apart. An empty path gives the top menu itself.
  auto menuFor = [&](const std::vector<std::string>& path) {
    HMENU at = menu;
    for (std::size_t depth = 1; depth <= path.size(); ++depth) {
      const std::vector<std::string> prefix(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(depth));
      auto found = submenus.find(prefix);
      if (found == submenus.end()) {
        // Once attached, a submenu is destroyed along with the top menu, so the map needs no
        // cleanup of its own.
        HMENU sub = ::CreatePopupMenu();
        ::AppendMenuW(at, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(sub), Widen(prefix.back()).c_str());
        found = submenus.emplace(prefix, sub).first;
      }
      at = found->second;
    }
    return at;
  };
  if (!network && (choices.empty() || choices.front().entry.empty()))
    ::AppendMenuW(menu, MF_STRING | MF_GRAYED, 0, L"No serial devices found");
  // Command ids are the index plus one, because TrackPopupMenu returns 0 when nothing is chosen.
  // The third choice has id 3 and is read back as choices[2].
  for (std::size_t i = 0; i < choices.size(); ++i) {
    // A choice with an empty entry is set off by a separator, but is still added as an item and
    // can be chosen.
    if (choices[i].entry.empty()) ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menuFor(choices[i].submenus), MF_STRING, static_cast<UINT_PTR>(i + 1), Widen(choices[i].text).c_str());
  }
  if (screen.x == -1 && screen.y == -1) {  // from the keyboard: under the selector
    RECT r{};
    ::GetWindowRect(control, &r);
    screen = POINT{r.left, r.bottom};
  }
  const auto chosen = static_cast<std::size_t>(
      ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0,
                       m_hwnd, nullptr));
  ::DestroyMenu(menu);
  if (chosen >= 1 && chosen <= choices.size()) WritePortsEntry(*m_portMap, com, choices[chosen - 1].entry);
  return true;
}

RigPageWindow::~RigPageWindow() {
  // The listener captures this window, so it is removed before the dialog goes.
  m_page.SetChangeListener({});
  DestroyDialog();
}

INT_PTR RigPageWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_CONTEXTMENU: {
      // A COM selector's menu, a kind selector's, else the page's own.
      const HWND control = reinterpret_cast<HWND>(wParam);
      // The signed macros matter: a menu opened from the keyboard arrives as (-1, -1), and screens
      // left of or above the primary one have negative coordinates.
      const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // A network row's COM name maps to a server; a serial row's selects a port present.
      const int comRig = ComPortNames::RigOfSelector(::GetDlgCtrlID(control));
      // The range check must come first, since comRig is negative for a control that is no COM
      // selector and Row needs a real rig. If OnComMenu declines, the menus below still get their
      // turn.
      if (comRig >= 0 && KindTraits(m_page.Row(comRig).kind).transport == Transport::kNetwork &&
          OnComMenu(control, at))
        return TRUE;
      if (m_comNames && m_comNames->OnContextMenu(control, at)) return TRUE;
      return OnContextMenu(control, at) ? TRUE : FALSE;
    }
    case WM_DROPFILES:
      OnDropFiles(reinterpret_cast<HDROP>(wParam));
      return TRUE;
    case WM_CTLCOLORSTATIC:
      // The notices, a lost port's line and the last word on a port.
      return WarningColours(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    default:
      return FALSE;
  }
}

void RigPageWindow::OnInit() {
  m_tips = std::make_unique<Tooltips>(m_hwnd);
  const auto controls = t102::Controls();
  // The dialog made its children in the table's order, which is how the labels without a number
  // are found.
  HWND child = ::GetWindow(m_hwnd, GW_CHILD);
  // The child window advances in step with the table index, even for entries that leave the body
  // early by continue. Nothing may add or reorder children before this walk ends, or names would
  // land on the wrong controls.
  for (std::size_t i = 0; i < controls.size(); ++i, child = child ? ::GetWindow(child, GW_HWNDNEXT) : nullptr) {
    const t102::ControlSpec& def = controls[i];
    const t102::ControlSpec* before = i > 0 ? &controls[i - 1] : nullptr;
    const t102::ControlSpec* after = i + 1 < controls.size() ? &controls[i + 1] : nullptr;
    // Standard controls are read by their window text, a list's or an edit's being its value: each
    // shown one is given the name the page's rule gives it, its group's name first.
    if (!def.hidden && def.kind != t102::ControlKind::Group && child != nullptr) {
      // Names are worked out from the neighbouring table entries as well, and the callback keeps
      // its own copy of the text.
      const std::string name = t102::AccessibleName(def, before, after);
      if (!name.empty()) m_names.push_back(std::make_unique<NamedControl>(child, [name] { return name; }));
    }
    // Entries with the shared static id cannot be looked up by number, so they get neither items
    // nor a tooltip.
    if (def.id == t102::kStaticId) continue;
    HWND control = Item(def.id);
    if (def.items != t102::ItemList::None) {
      for (const std::string& item : t102::Items(def.items))
        ::SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(item).c_str()));
      ::SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    }
    m_tips->Add(control, def.tooltip);
  }
  // A COM choice made through the names takes the same route into the page's state as an edit of
  // the selector itself.
  m_comNames = std::make_unique<ComPortNames>(m_hwnd, m_page, *m_tips, [this](int rig, int comIndex) {
    const int id = t102::kRigRowIds[static_cast<std::size_t>(rig)].com;
    if (const PageControl* control = FindPageControl(id)) TakeSelection(m_page, *control, comIndex);
    Refresh();
  });
  ::DragAcceptFiles(m_hwnd, m_onDrop ? TRUE : FALSE);
  FitTexts(m_hwnd);
  // These labels are moved to the top of the child order, so they must be made after the walk
  // above, which starts from the first child.
  MakeNoticeLabels();
}

namespace {

// The row's offset is added in dialog units, before the conversion, so it scales with the rest of
// the page.
RECT NoticePlace(HWND page, int rig) {
  DialogRect du = t102::kRigNoticeRectDu;
  du.y += t102::kRowShiftDu[static_cast<std::size_t>(rig)];
  return DialogUnitsToPixels(page, du);
}

}  // namespace

void RigPageWindow::MakeNoticeLabels() {
  for (int rig = 0; rig < kRigCount; ++rig) {
    const RECT r = NoticePlace(m_hwnd, rig);
    HWND label = ::CreateWindowExW(0, L"Static", L"", WS_CHILD | SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX | SS_NOTIFY | SS_ENDELLIPSIS,
                                   r.left, r.top, r.right - r.left, r.bottom - r.top, m_hwnd,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(t102::kRigNoticeIds[static_cast<std::size_t>(rig)])),
                                   ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(label, WM_SETFONT, ::SendMessageW(m_hwnd, WM_GETFONT, 0, 0), FALSE);
    MarkWarning(label, true);
    // Above the group box, whose edge it sits on.
    ::SetWindowPos(label, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Read as the rig's own; the whole text however much of it fits.
    m_names.push_back(std::make_unique<NamedControl>(label, [label, rig] {
      // The label's text is read at the moment of asking, so a later notice needs no new name.
      return RowName(rig) + ' ' + WindowTextUtf8(label);
    }));
  }
}

// Does nothing for a rig out of range or when there is no dialog. The tooltip carries the full
// text, as the label may end in an ellipsis.
void RigPageWindow::ShowNotice(int rig, const std::string& text) {
  if (rig < 0 || rig >= kRigCount || m_hwnd == nullptr) return;
  HWND label = Item(t102::kRigNoticeIds[static_cast<std::size_t>(rig)]);
  ShowEdgeLine(label, text, NoticePlace(m_hwnd, rig), false);
  m_tips->Update(label, text);
}

// Gives -1 when nothing is selected.
int RigPageWindow::ComboIndex(int id) const { return static_cast<int>(::SendMessageW(Item(id), CB_GETCURSEL, 0, 0)); }
std::string RigPageWindow::Text(int id) const { return WindowTextUtf8(Item(id)); }

// An edit goes into the page's state through the page's control table; every edit may change
// what other controls show (a failed open, the exclusive read).
void RigPageWindow::OnCommand(int id, int code) {
  // Setting an edit's text from the program sends EN_CHANGE just as typing does. Without this
  // check Refresh would feed its own writes back into the page's state and call itself again.
  if (m_refreshing) return;
  // An opened COM list may hold an adapter plugged in since.
  if (code == CBN_DROPDOWN && m_comNames && ComPortNames::RigOfSelector(id) >= 0) m_comNames->Rescan();
  const PageControl* control = FindPageControl(id);
  if (control == nullptr || control->edit == ControlEdit::kShownOnly) return;
  // Each kind of value accepts a single notification code. Others, such as focus changes, return
  // at once and so cause no repaint.
  switch (control->value) {
    case ControlValue::kCheck:
      if (code != BN_CLICKED) return;
      TakeCheck(m_page, *control, IsChecked(Item(id)));
      break;
    case ControlValue::kSelection:
      if (code != CBN_SELCHANGE) return;
      TakeSelection(m_page, *control, ComboIndex(id));
      break;
    case ControlValue::kText:
      if (code != EN_CHANGE) return;
      TakeText(m_page, *control, Text(id));
      break;
  }
  Refresh();
}

void RigPageWindow::OnDropFiles(HDROP drop) {
  std::vector<std::string> paths;
  // The index 0xFFFFFFFF asks for the number of files instead of a name.
  const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = ::DragQueryFileW(drop, i, nullptr, 0);
    // The reported length leaves out the terminating null: a path of 12 characters needs a buffer
    // of 13, and is cut back to 12 afterwards.
    std::wstring path(length + 1, L'\0');
    ::DragQueryFileW(drop, i, path.data(), length + 1);
    path.resize(length);
    paths.push_back(Narrow(path));
  }
  ::DragFinish(drop);
  // The handler works on copied paths, so the drop handle can already be released.
  if (m_onDrop) m_onDrop(paths);
  Refresh();
}

// The caller owns the returned menu and must destroy it. Each command id is the base plus the data
// mode, which OnContextMenu subtracts again.
HMENU RigPageWindow::MakeDataModeMenu(const DataModeMenu& model) {
  HMENU menu = ::CreatePopupMenu();
  for (const DataModeMenuItem& item : model.items) {
    ::AppendMenuW(menu, MF_STRING | (item.checked ? MF_CHECKED : MF_UNCHECKED),
                  kDataModeCommandBase + static_cast<UINT>(item.dataMode), Widen(item.text).c_str());
  }
  return menu;
}

bool RigPageWindow::OnContextMenu(HWND control, POINT screen) {
  int rig = -1;
  for (int r = 0; r < kRigCount; ++r)
    if (Item(t102::kRigRowIds[static_cast<std::size_t>(r)].kind) == control) rig = r;
  // The rig test guards the Row call. A kind selector whose row offers no data modes falls back to
  // the page's menu, as any other control does; false means there is no such menu either.
  if (rig < 0 || !OffersDataModeMenu(m_page.Row(rig))) {
    if (!m_pageMenu) return false;
    TrackMenuItems(m_hwnd, m_pageMenu(), screen);
    return true;
  }
  if (screen.x == -1 && screen.y == -1) {
    // From the keyboard the menu opens under the selector.
    RECT r;
    ::GetWindowRect(control, &r);
    screen = POINT{r.left, r.bottom};
  }
  HMENU menu = MakeDataModeMenu(DataModeMenuFor(rig, m_page.Row(rig)));
  const UINT chosen = static_cast<UINT>(::TrackPopupMenu(
      menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, screen.x, screen.y, 0,
      m_hwnd, nullptr));
  ::DestroyMenu(menu);
  // A dismissed menu returns 0, which falls below the base and changes nothing. An id of the base
  // plus 2 sets data mode 2.
  if (chosen >= kDataModeCommandBase) m_page.SetDataMode(rig, static_cast<int>(chosen - kDataModeCommandBase));
  return true;
}

namespace {

// Sets the controls as the page's control table says.
class Painter final : public IPageControlView {
 public:
  explicit Painter(HWND page) : m_page(page) {}
  void ShowCheck(int id, bool checked) override { SetCheckIfDiffers(Item(id), checked); }
  void ShowSelection(int id, int index) override { SetComboIndex(Item(id), index); }
  void ShowText(int id, const std::string& text) override { SetTextIfDiffers(Item(id), text); }
  void ShowEnabled(int id, bool enabled) override { SetEnabledIfDiffers(Item(id), enabled); }

 private:
  HWND Item(int id) const { return ::GetDlgItem(m_page, id); }
  HWND m_page;
};

}  // namespace

void RigPageWindow::Refresh() {
  if (m_hwnd == nullptr) return;
  // Held over the COM names as well as the table's controls, so that OnCommand ignores every
  // notification sent while the page is being painted.
  m_refreshing = true;
  Painter painter(m_hwnd);
  ShowPageState(m_page, painter);
  if (m_comNames) m_comNames->Show();
  m_refreshing = false;
}

}  // namespace tavro::win32
