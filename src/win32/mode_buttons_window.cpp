/*
 * Translates between button windows and the positions that CModeButtons works with. A click or
 * context menu on a window becomes a position for the logic, which calls back through
 * IModeButtonsView to paint, focus or re-enable a button. The object is the logic's view from
 * construction to destruction, so the logic must outlive it. The mode menu is built afresh at each
 * opening, because its swap entries depend on the button it was asked for.
 */
#include "win32/mode_buttons_window.h"

#include "platform/wide_text_win32.h"
#include "resources/menu134.h"
#include "win32/control_text.h"

namespace tavro::win32 {
namespace {

// Works depth first: a submenu is filled by a recursive call and then hung in its parent. From
// then on the parent owns it, so destroying the top menu frees the whole tree.
void AddItems(HMENU menu, std::span<const menu134::MenuItem> items) {
  for (const menu134::MenuItem& item : items) {
    switch (item.kind) {
      case menu134::ItemKind::Separator:
        ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        break;
      case menu134::ItemKind::Command:
        ::AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(item.command), Widen(item.text).c_str());
        break;
      case menu134::ItemKind::Submenu: {
        HMENU sub = ::CreatePopupMenu();
        AddItems(sub, item.children);
        ::AppendMenuW(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(sub), Widen(item.text).c_str());
        break;
      }
    }
  }
}

}  // namespace

ModeButtonsWindow::ModeButtonsWindow(CModeButtons& logic, HWND page, Buttons buttons)
    : m_logic(logic), m_page(page), m_buttons(buttons) {
  m_logic.AttachView(this);
}

ModeButtonsWindow::~ModeButtonsWindow() { m_logic.AttachView(nullptr); }

int ModeButtonsWindow::PositionOf(HWND control) const {
  for (int i = 0; i < kModeButtonCount; ++i)
    if (m_buttons[static_cast<std::size_t>(i)] == control) return i;
  return -1;
}

bool ModeButtonsWindow::OnClicked(HWND control) {
  const int position = PositionOf(control);
  if (position < 0) return false;
  // The button toggled itself; the logic decides which one is lit and repaints them all.
  m_logic.OnButtonClicked(position);
  return true;
}

HMENU ModeButtonsWindow::BuildMenu(int clicked) const {
  HMENU menu = ::CreatePopupMenu();
  AddItems(menu, menu134::Popup());
  // GetSubMenu counts places in the top level from 0, separators included, so the index must
  // follow any change in the order of the menu's entries.
  HMENU swap = ::GetSubMenu(menu, menu134::kSwapSubmenuIndex);
  const auto texts = m_logic.SwapMenuItemTexts(clicked);
  for (int i = 0; i < kModeButtonCount; ++i) {
    // The swap commands run in a row, so position 3 has the command kSwapFirst + 3. The clicked
    // button's own entry is greyed, so it can't be chosen to swap with itself.
    const UINT command = static_cast<UINT>(menu134::kSwapFirst + i);
    ::ModifyMenuW(swap, command, MF_BYCOMMAND | MF_STRING | (i == clicked ? MF_GRAYED : MF_ENABLED), command,
                  Widen(texts[static_cast<std::size_t>(i)]).c_str());
  }
  return menu;
}

bool ModeButtonsWindow::OnContextMenu(HWND control, POINT screen) {
  const int position = PositionOf(control);
  if (position < 0) return false;
  if (screen.x == -1 && screen.y == -1) {
    // From the keyboard the menu opens over the middle of the panel, as with the mouse under it.
    RECT r;
    ::GetWindowRect(m_page, &r);
    // A page from 100 to 500 across gives x = 300; TPM_CENTERALIGN then centres the menu on that
    // point, with its top edge at the page's mid height.
    screen = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  HMENU menu = BuildMenu(position);
  // TPM_RETURNCMD hands the choice back here instead of sending the page a WM_COMMAND; 0 means the
  // menu was closed without one.
  const int chosen = static_cast<int>(::TrackPopupMenu(menu, TPM_CENTERALIGN | TPM_TOPALIGN | TPM_RETURNCMD |
                                                                 TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                                       screen.x, screen.y, 0, m_page, nullptr));
  ::DestroyMenu(menu);
  if (chosen != 0) m_logic.OnMenuCommand(position, chosen);
  return true;
}

void ModeButtonsWindow::Refresh() { m_logic.Repaint(); }

void ModeButtonsWindow::ShowButton(int position, const std::string& caption, bool lit) {
  // A position outside the array makes at() throw rather than reach a wrong window.
  HWND button = m_buttons.at(static_cast<std::size_t>(position));
  SetTextIfDiffers(button, caption);
  SetCheckIfDiffers(button, lit);
}

bool ModeButtonsWindow::HasFocus(int position) const {
  return ::GetFocus() == m_buttons.at(static_cast<std::size_t>(position));
}

void ModeButtonsWindow::GiveFocus(int position) {
  HWND button = m_buttons.at(static_cast<std::size_t>(position));
  // Through the dialog, so it also keeps its default button and its idea of the focus right.
  if (HWND dialog = ::GetParent(button)) ::SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(button), TRUE);
  // Covers a parent that doesn't act on WM_NEXTDLGCTL, which only dialogs understand.
  if (::GetFocus() != button) ::SetFocus(button);
}

// Disabling a window sends it WM_CANCELMODE, which ends a mouse capture in progress. The button is
// left enabled, whatever it was before.
void ModeButtonsWindow::CycleEnabled(int position) {
  HWND button = m_buttons.at(static_cast<std::size_t>(position));
  ::EnableWindow(button, FALSE);
  ::EnableWindow(button, TRUE);
}

}  // namespace tavro::win32
