/*
 * Turns a tree of menu items into a Win32 pop-up, shows it and runs what was chosen. One action
 * list is shared by every level of the tree, so a command number leads straight to its action
 * whichever submenu the item sits in.
 */
#include "win32/menu_items.h"

#include "platform/wide_text_win32.h"

namespace tavro::win32 {

// Command numbers from 1 on, in the order the items are met; 0 is "nothing chosen".
HMENU BuildMenu(const std::vector<MenuItem>& items, std::vector<std::function<void()>>& actions) {
  HMENU menu = ::CreatePopupMenu();
  for (const MenuItem& item : items) {
    // Leading blanks are dropped, so "  COM3" shows as "COM3"; a text of blanks alone is kept
    // whole.
    const std::wstring text = Widen(item.text.substr(item.text.find_first_not_of(' ') == std::string::npos
                                                         ? 0
                                                         : item.text.find_first_not_of(' ')));
    if (!item.submenu.empty()) {
      ::AppendMenuW(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(BuildMenu(item.submenu, actions)), text.c_str());
      // A submenu's heading takes no command number, and an action set on it is not kept.
      continue;
    }
    UINT flags = MF_STRING;
    if (item.checkable && item.checked) flags |= MF_CHECKED;
    if (!item.enabled || !item.action) flags |= MF_GRAYED;
    // Greyed items and items without an action are stored too, which keeps numbers and places in
    // step.
    actions.push_back(item.action);
    ::AppendMenuW(menu, flags, actions.size(), text.c_str());
  }
  return menu;
}

bool TrackMenuItems(HWND owner, const std::vector<MenuItem>& items, POINT screen) {
  if (screen.x == -1 && screen.y == -1) {
    RECT r;
    ::GetWindowRect(owner, &r);
    screen = POINT{r.left, r.top};
  }
  std::vector<std::function<void()>> actions;
  HMENU menu = BuildMenu(items, actions);
  const UINT chosen = static_cast<UINT>(::TrackPopupMenu(
      menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, screen.x, screen.y, 0, owner,
      nullptr));
  // Destroying the top menu destroys the submenus in it.
  ::DestroyMenu(menu);
  if (chosen == 0 || chosen > actions.size() || !actions[chosen - 1]) return false;
  actions[chosen - 1]();
  return true;
}

}  // namespace tavro::win32
