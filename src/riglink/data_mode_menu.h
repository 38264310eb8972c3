#pragma once
// The data-mode menu of a rig row's kind selector, as both rig pages show it: how the row's rig
// carries its data modes (USB-D and its kin), one choice checked. Only a kind whose row has the
// setting (ICOM) offers it; the page keeps the choice (CForm1Dlg::SetDataMode).

#include <string>
#include <vector>

#include "protocols/rig_row.h"

namespace tavro {

struct DataModeMenuItem {
  int dataMode = kIcomDataNone;  // IcomDataMode
  std::string text;
  bool checked = false;
};

struct DataModeMenu {
  std::string title;  // "Rig1 data modes"
  std::vector<DataModeMenuItem> items;
};

// Whether the kind selector of a row of this kind offers the menu.
bool OffersDataModeMenu(const RigRow& row);
// The menu for rig `rig` (0..2) as its row stands.
DataModeMenu DataModeMenuFor(int rig, const RigRow& row);

}  // namespace tavro
