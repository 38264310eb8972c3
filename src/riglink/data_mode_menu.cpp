/*
 * Builds the data-mode menu from a fixed list of choices and the rig row, which is only read.
 */
#include "riglink/data_mode_menu.h"

#include <string_view>

#include "protocols/rig_kinds.h"
#include "resources/operator_texts.h"

namespace tavro {
namespace {

struct Choice {
  int dataMode;
  OperatorText text;
};

// In the order of the settings' DataMode values.
constexpr Choice kChoices[] = {
    {kIcomDataNone, OperatorText::kDataModeNone},
    {kIcomData1A06, OperatorText::kDataMode1A06},
    {kIcomData26, OperatorText::kDataMode26},
};

}  // namespace

bool OffersDataModeMenu(const RigRow& row) { return KindTraits(row.kind).controls.dataModes; }

DataModeMenu DataModeMenuFor(int rig, const RigRow& row) {
  DataModeMenu menu;
  // Rigs count from 0 in the code and from 1 on screen: rig 0 is shown as 1.
  menu.title = Format(OperatorText::kDataModeTitle, {std::to_string(rig + 1)});
  // A row value outside the list leaves every item unchecked.
  for (const Choice& choice : kChoices)
    menu.items.push_back({choice.dataMode, std::string(OperatorTextFor(choice.text)), row.dataMode == choice.dataMode});
  return menu;
}

}  // namespace tavro
