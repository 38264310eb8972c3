#include "riglink/data_mode_menu.h"

#include <string_view>

#include "protocols/rig_kinds.h"

namespace tavro {
namespace {

struct Choice {
  int dataMode;
  std::string_view text;
};

// In the order of the settings' DataMode values.
constexpr Choice kChoices[] = {
    {kIcomDataNone, "No data modes: PKT-U and its kin go as the base mode"},
    {kIcomData1A06, "Data flag by 1A 06 (IC-7300, IC-705, IC-9700, IC-7610)"},
    {kIcomData26, "Data flag with the mode by 26 00"},
};

}  // namespace

bool OffersDataModeMenu(const RigRow& row) { return KindTraits(row.kind).controls.dataModes; }

DataModeMenu DataModeMenuFor(int rig, const RigRow& row) {
  DataModeMenu menu;
  menu.title = "Rig" + std::to_string(rig + 1) + " data modes";
  for (const Choice& choice : kChoices)
    menu.items.push_back({choice.dataMode, std::string(choice.text), row.dataMode == choice.dataMode});
  return menu;
}

}  // namespace tavro
