#pragma once
// The rig-control page's dialog template: every control's number, kind, caption, tooltip and
// rectangle in dialog units. The view builds its widgets from this table and nothing else, so a
// control's number stays its identity from the template to the widget's object name.
// Texts are UTF-8.

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "resources/dialog_template.h"
#include "resources/language.h"

namespace tavro::template102 {

enum class ControlKind { Group, Check, Combo, Edit, Label, Button };

// Which fixed list a drop-down selector is filled with.
enum class ItemList { None, RigKinds, ComPorts, Speeds };

// The rig kinds by kind number (the settings' Maker value), as the kind selector lists them and
// as the notices name them. The kind table (protocols/rig_kinds.h) has one row for each.
inline constexpr auto kRigKindNames =
    std::to_array<std::string_view>({"ICOM", "YAESU1(817)", "YAESU2(1000MKV)", "YAESU3(FTDX5K)", "KENWOOD", "Hamlib"});

inline constexpr int kStaticId = kStaticControlId;

using tavro::DialogRect;

struct ControlSpec {
  int id = kStaticId;
  ControlKind kind = ControlKind::Label;
  std::string_view caption;
  std::string_view tooltip;
  DialogRect rect;
  bool hidden = false;    // hidden in the template and never shown by the page
  bool disabled = false;
  bool centred = false;   // caption centred in the control
  ItemList items = ItemList::None;
};

inline constexpr int kTemplateId = 102;
inline constexpr int kWidthDu = 329;
inline constexpr int kHeightDu = 185;
inline constexpr std::string_view kFontFamily = "MS UI Gothic";
inline constexpr int kFontPointSize = 9;

// Vertical distance of Rig 2's and Rig 3's rows from Rig 1's, in dialog units.
inline constexpr std::array<int, 3> kRowShiftDu = {0, 45, 92};

// Control numbers of one rig row, Rig 1..3.
struct RigRowIds {
  int group, use, read, kind, com, speed, rigId, pcId, trxSend, dtrRts, offsetOn, offsetMHz, digits;
};
inline constexpr std::array<RigRowIds, 3> kRigRowIds = {{
    {1168, 1162, 1163, 1157, 1158, 1159, 1160, 1161, 1266, 1167, 1164, 1165, 1166},
    {1190, 1184, 1185, 1179, 1180, 1181, 1182, 1183, 1267, 1189, 1186, 1187, 1188},
    {1207, 1201, 1202, 1196, 1197, 1198, 1199, 1200, 1268, 1206, 1203, 1204, 1205},
}};

// The HAMLOG group.
inline constexpr int kHamlogGroup = 1174;
inline constexpr int kHamlogUse = 1170;
inline constexpr int kHamlogRead = 1172;
inline constexpr int kHamlogModeOff = 1269;
inline constexpr int kHamlogFolderLabel = 1213;
inline constexpr int kHamlogFolder = 1171;
inline constexpr int kKmwpcUse = 1173;

// The hidden external-port group and its neighbours that carry settings.
inline constexpr int kExtGroup = 1210;
inline constexpr int kExtUse = 1211;
inline constexpr int kExtCrossCable = 1218;
inline constexpr int kExtCom = 1216;
inline constexpr int kExtId = 1217;
inline constexpr int kDualCivUse = 1209;

// Not in the template: two lines on the top edge of each rig's group, each in its own place (Rig 1's
// place; the others are shifted by kRowShiftDu): right of the caption, the notice of what the rig
// could not be sent; at the right end, how its port stands. A line covers the frame only as far as
// its text reaches. Then the numbers a front end gives those lines.
inline constexpr DialogRect kRigNoticeRectDu = {40, 5, 150, 8};
inline constexpr DialogRect kRigHealthRectDu = {194, 5, 124, 8};
inline constexpr std::array<int, 3> kRigNoticeIds = {2001, 2002, 2003};
inline constexpr std::array<int, 3> kRigHealthIds = {1900, 1901, 1902};
// Below the HAMLOG group: the last word on a rig's port (lost, back) while it is fresh, which a
// screen reader is told as an alert.
inline constexpr DialogRect kPortAnnouncementRectDu = {8, 172, 312, 9};
inline constexpr int kPortAnnouncementId = 1903;
// On the HAMLOG group's top edge, right of its caption: how HAMLOG keeps pace (it answers slowly,
// or promptly again for a while).
inline constexpr DialogRect kHamlogNoticeRectDu = {42, 143, 276, 8};
inline constexpr int kHamlogNoticeId = 2004;

// Every control of the template, in creation (and so keyboard) order, with its texts in
// `language` (template_texts.h); the rectangles are the same in every language.
std::span<const ControlSpec> Controls(Language language = OperatorLanguage());

// The control with number `id`, or nullptr when the template has none.
const ControlSpec* FindControl(int id, Language language = OperatorLanguage());

// The entries of a selector list, in index order.
std::span<const std::string> Items(ItemList list);

// What a screen reader calls a control: its caption (lines joined by a blank); one without, the
// label in front of it (`previous`, the control before it in the table), else its tooltip, else
// the caption of the control in front of it with the label behind it (`next`). A control inside a rig's or HAMLOG's group is named
// after the group first ("Rig 2 使用する"), so the four "使用する" boxes are told apart; a name
// is what every screen-reader interface carries, where a group relation is not.
std::string AccessibleName(const ControlSpec& def, const ControlSpec* previous, const ControlSpec* next = nullptr);

// What a screen reader is told after the name: the tooltip, then the keys the control takes (a
// COM selector's menu keys), in the language of the table `def` is a row of.
std::string AccessibleDescription(const ControlSpec& def);

// The shown group whose frame holds `def`, or nullptr.
const ControlSpec* GroupOf(const ControlSpec& def);
// A group's caption without the blanks it starts with: "Rig 1", "HAMLOG".
std::string GroupName(const ControlSpec& group);

}  // namespace tavro::template102
