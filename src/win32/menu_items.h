#pragma once
// Draws a menu of the core's items (station/cat_port_menu.h) as a Win32 pop-up menu, waits for the
// operator's choice and runs the chosen item's action.

#include <windows.h>

#include <functional>
#include <vector>

#include "station/cat_port_menu.h"

namespace tavro::win32 {

// The pop-up menu of `items`: an item's command is one more than its place in `actions`, where its
// action is put. The caller destroys the menu.
HMENU BuildMenu(const std::vector<MenuItem>& items, std::vector<std::function<void()>>& actions);

// `screen` is where the menu opens; (-1, -1), as a keyboard's context-menu key sends it, opens it
// at `owner`'s top left corner. Returns whether an item was chosen.
bool TrackMenuItems(HWND owner, const std::vector<MenuItem>& items, POINT screen);

}  // namespace tavro::win32
