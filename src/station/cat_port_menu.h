#pragma once
// The rig-control page's menu for the CAT ports, the same on every front end: each front end
// draws these items as its own menu and calls an item's action when it is chosen.
//
//   CAT port 1 (TS-2000) at /run/user/1000/tavro/cat1   [checked while in use]
//     Speed  > 4800 … 115200
//     COM    > the serial ports present (Windows: one end of a virtual null-modem pair)
//   CAT port 2 (TS-2000) …

#include <functional>
#include <string>
#include <vector>

#include "station/cat_port_service.h"

namespace tavro {

struct MenuItem {
  std::string text;
  bool checkable = false;
  bool checked = false;
  bool enabled = true;
  std::function<void()> action;   // null for a heading or a submenu
  std::vector<MenuItem> submenu;  // non-empty: the item opens these
};

// `comNames` are the COM names the operator may choose (Windows); empty where a port is a
// terminal the bridge makes (Linux), whose link is shown instead.
std::vector<MenuItem> CatPortMenu(CatPortService& service, const std::vector<std::string>& comNames);

}  // namespace tavro
