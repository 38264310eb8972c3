/*
 * Builds the rig-control page's control table and answers questions about its rows. BuildControls
 * lays out three rig rows of one pattern, the HAMLOG group and the hidden controls; Tables() has
 * this done once, on first use, and serves the rows by language. Order is part of the data: the
 * naming functions look at the controls before and after a row, so moving a label changes what a
 * screen reader says. Groups are found from the rectangles alone, and GroupOf and
 * AccessibleDescription take the language from the row they are given.
 */
#include "resources/template102.h"

#include "resources/operator_texts.h"
#include "resources/template_texts.h"

#include <algorithm>
#include <vector>

namespace tavro::template102 {
namespace {

using K = ControlKind;

constexpr std::string_view kUseTip = "使用するときﾁｪｯｸ";
constexpr std::string_view kReadTip = "読取先を選択（Rig1,2,3択一）";
// Rig 2's box has always carried this shorter text; it is kept as it was.
constexpr std::string_view kRig2ReadTip = "読取先を選択（Rig1,2,3択一";

// Appends one rig's controls, with rig counted 0 to 2. The order of the pushes matters to OwnName:
// the ID and digit labels stand directly before the boxes they name, while the offset box stands
// between its check and "MHz" and is named from both.
void AddRigRow(std::vector<ControlSpec>& out, int rig) {
  static constexpr std::array<std::string_view, 3> kGroupCaptions = {" Rig 1", " Rig 2", " Rig 3"};
  const RigRowIds& id = kRigRowIds[static_cast<std::size_t>(rig)];
  const int dy = kRowShiftDu[static_cast<std::size_t>(rig)];
  // Coordinates are written for Rig 1, and only y moves. Rig 2's frame runs from 5 + 45 = 50 to 93
  // and Rig 3's from 97 to 140, so the frames do not overlap and GroupOf can tell the rows apart.
  const auto at = [dy](int x, int y, int w, int h) { return DialogRect{x, y + dy, w, h}; };
  const auto r = static_cast<std::size_t>(rig);

  out.push_back({id.group, K::Group, kGroupCaptions[r], {}, at(5, 5, 318, 43)});
  out.push_back({id.use, K::Check, "使用する", kUseTip, at(12, 16, 38, 11)});
  out.push_back({id.read, K::Check, "読取", rig == 1 ? kRig2ReadTip : kReadTip, at(52, 16, 27, 11)});
  out.push_back({id.kind, K::Combo, {}, "ﾘｸﾞの種別を指定", at(81, 14, 78, 12), false, false, false,
                 ItemList::RigKinds});
  out.push_back({id.com, K::Combo, {}, "通信ﾎﾟｰﾄ番号を指定", at(160, 14, 39, 12), false, false, false,
                 ItemList::ComPorts});
  out.push_back({id.speed, K::Combo, {}, "通信速度を指定", at(199, 14, 49, 12), false, false, false,
                 ItemList::Speeds});
  out.push_back({kStaticId, K::Label, "ICOM RIG", {}, at(251, 17, 19, 8)});
  out.push_back({id.rigId, K::Edit, {}, "ﾘｸﾞ側IDを指定 (ICOM用)", at(271, 15, 15, 12)});
  out.push_back({kStaticId, K::Label, "PC", {}, at(289, 17, 11, 8)});
  out.push_back({id.pcId, K::Edit, {}, "PC側IDを指定 (ICOM用)", at(301, 15, 15, 12)});
  out.push_back({id.trxSend, K::Check, "ﾄﾗﾝｼｰﾌﾞ送信", "ﾘｸﾞ側IDを用いて全機器へ同報送信する (読取ｵﾝICOM用)",
                 at(24, 31, 52, 10)});
  out.push_back({id.dtrRts, K::Check, "DTR/RTS ｵﾝ", {}, at(81, 31, 54, 11)});
  out.push_back({id.offsetOn, K::Check, "周波数ｵﾌｾｯﾄ", {}, at(138, 31, 54, 11)});
  out.push_back({id.offsetMHz, K::Edit, {}, {}, at(197, 30, 32, 12)});
  out.push_back({kStaticId, K::Label, "MHz", {}, at(231, 33, 18, 8)});
  out.push_back({kStaticId, K::Label, "YAESU3 Hz桁数", {}, at(251, 33, 49, 8)});
  out.push_back({id.digits, K::Edit, {}, "周波数桁数を指定 (YAESU用)", at(301, 30, 15, 12)});
}

void AddHamlogGroup(std::vector<ControlSpec>& out) {
  out.push_back({kHamlogGroup, K::Group, "HAMLOG", {}, {5, 143, 318, 26}});
  out.push_back({kHamlogUse, K::Check, "使用する", kUseTip, {12, 152, 38, 11}});
  out.push_back({kHamlogRead, K::Check, "読取", "読取先を選択", {52, 152, 27, 11}});
  out.push_back({kHamlogModeOff, K::Check, "Mode除く", "Modeを除外する", {83, 154, 40, 10}});
  out.push_back({kHamlogFolderLabel, K::Label, "Exeﾌｫﾙﾀﾞ", {}, {127, 154, 32, 8}});
  out.push_back({kHamlogFolder, K::Edit, {},
                 "Hamlogのﾌｫﾙﾀﾞを指定 (Hamlogのｼｮｰﾄｶｯﾄをﾄﾞﾗｯｸﾞ&ﾄﾞﾛｯﾌﾟ)して指定", {160, 152, 103, 12}});
  out.push_back({kKmwpcUse, K::Check, "KMWpc更新", "HAMLOGと同時にKMWpcを更新するときﾁｪｯｸ",
                 {267, 150, 47, 15}, false, false, true});
}

// Controls the template carries but the page never shows. Their places matter only to keep them
// inside the page; they sit in the strip below the HAMLOG group.
void AddHiddenControls(std::vector<ControlSpec>& out) {
  // Marks each row hidden and leaves its tooltip empty. GroupOf passes over hidden rows, so these
  // names get no group in front.
  const auto hidden = [&out](int id, ControlKind kind, std::string_view caption, DialogRect rect,
                             ItemList items = ItemList::None, bool disabled = false) {
    out.push_back({id, kind, caption, {}, rect, true, disabled, false, items});
  };
  hidden(kExtGroup, K::Group,
         "読取リグ 遷移情報サーバー (ICOMまたはYAESU3の通信様式で他アプリとの相互通信を行う)",
         {5, 171, 318, 14});
  hidden(kExtUse, K::Check, "使用する", {12, 173, 38, 10});
  hidden(kExtCrossCable, K::Check, "ON: ｸﾛｽケーブル  /  OFF: リグ装備の並列ポート", {52, 173, 150, 10});
  hidden(kExtCom, K::Combo, {}, {205, 172, 39, 12}, ItemList::ComPorts);
  hidden(kStaticId, K::Label, "相手ID (E0等)", {247, 174, 44, 8});
  hidden(kExtId, K::Edit, {}, {292, 172, 20, 12});
  hidden(1264, K::Label, {}, {12, 174, 10, 8});
  hidden(1265, K::Label, {}, {24, 174, 10, 8});
  hidden(1169, K::Label, "Exeﾌｫﾙﾀﾞ", {127, 174, 32, 8});
  hidden(1212, K::Check, "読取", {52, 173, 27, 10});
  hidden(1214, K::Edit, {}, {160, 172, 103, 12});
  hidden(kDualCivUse, K::Check, "USB接続した別アプリ\n(E0) との通信を行う", {12, 170, 90, 15});
  hidden(1255, K::Edit, {}, {110, 172, 30, 12});
  hidden(1152, K::Label, "Yaesu", {150, 174, 24, 8});
  hidden(1150, K::Label, {}, {5, 176, 180, 8});
  hidden(1191, K::Combo, {}, {180, 172, 40, 12});
  hidden(1151, K::Label, "10ms", {225, 174, 20, 8});
  hidden(1208, K::Label, {}, {250, 174, 10, 8});
  hidden(1215, K::Check, "KMWpc更新", {267, 171, 47, 12}, ItemList::None, true);
  hidden(1, K::Button, "OK", {215, 170, 50, 14});
  hidden(2, K::Button, "キャンセル", {270, 170, 50, 14});
}

std::vector<ControlSpec> BuildControls() {
  std::vector<ControlSpec> out;
  for (int rig = 0; rig < 3; ++rig) AddRigRow(out, rig);
  AddHamlogGroup(out);
  AddHiddenControls(out);
  return out;
}

// Port n stands at index n - 1: "COM3" is entry 2.
std::vector<std::string> ComPortNames() {
  std::vector<std::string> names;
  for (int n = 1; n <= 50; ++n) names.push_back("COM" + std::to_string(n));
  return names;
}

}  // namespace

namespace {

// The static is built on the first call and lives until the program ends, so views of its rows can
// be handed out. The function given to it changes only the two texts; numbers, order and
// rectangles are left alone.
const ControlTables<ControlSpec>& Tables() {
  static const ControlTables<ControlSpec> kTables(BuildControls(), [](ControlSpec& c) {
    c.caption = TemplateText(Language::English, c.caption);
    c.tooltip = TemplateText(Language::English, c.tooltip);
  });
  return kTables;
}

const std::vector<ControlSpec>& Table(Language language) { return Tables().In(language); }

// A ControlSpec has no language field, so the tables are asked which language a row belongs to;
// pass a row taken from Controls().
Language LanguageOf(const ControlSpec& def) { return Tables().LanguageOf(def); }

}  // namespace

std::span<const ControlSpec> Controls(Language language) { return Table(language); }

const ControlSpec* FindControl(int id, Language language) { return FindControlById(Controls(language), id); }

// The lists are built once and kept, so the returned spans stay valid. The kinds keep the order of
// kRigKindNames, which makes an index the kind number. ItemList::None leaves the switch and gives
// an empty span.
std::span<const std::string> Items(ItemList list) {
  static const std::vector<std::string> kKinds(kRigKindNames.begin(), kRigKindNames.end());
  static const std::vector<std::string> kPorts = ComPortNames();
  static const std::vector<std::string> kSpeeds = {"4800bps",  "9600bps",  "19200bps",
                                                   "38400bps", "57600bps", "115200bps"};
  switch (list) {
    case ItemList::RigKinds: return kKinds;
    case ItemList::ComPorts: return kPorts;
    case ItemList::Speeds: return kSpeeds;
    case ItemList::None: break;
  }
  return {};
}

namespace {

// Edges count as inside, so a control may touch its frame, but one that sticks out on any side is
// not held.
bool Contains(const DialogRect& outer, const DialogRect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

// Tries the sources in turn. The ID box behind "ICOM RIG" takes that label. The kind selector
// follows the check "読取", which is no label, so it takes its own tooltip. The offset box has
// neither and joins the check's caption with "MHz".
std::string OwnName(const ControlSpec& def, const ControlSpec* previous, const ControlSpec* next) {
  if (!def.caption.empty()) {
    std::string name(def.caption);
    std::replace(name.begin(), name.end(), '\n', ' ');
    return name;
  }
  if (previous && previous->kind == ControlKind::Label && !previous->caption.empty())
    return std::string(previous->caption);
  if (!def.tooltip.empty()) return std::string(def.tooltip);
  std::string name = previous ? std::string(previous->caption) : std::string();
  // Named after the switch in front of it, a box would sound like the switch: its unit behind
  // it tells them apart ("周波数ｵﾌｾｯﾄ MHz").
  if (next && next->kind == ControlKind::Label && !next->caption.empty()) name += ' ' + std::string(next->caption);
  return name;
}

}  // namespace

// The first shown frame that holds the rectangle wins. Searching the table of def's own language
// yields a group whose caption matches the control's texts. Groups themselves and hidden controls
// belong to none.
const ControlSpec* GroupOf(const ControlSpec& def) {
  if (def.kind == ControlKind::Group || def.hidden) return nullptr;
  for (const ControlSpec& group : Controls(LanguageOf(def)))
    if (group.kind == ControlKind::Group && !group.hidden && Contains(group.rect, def.rect)) return &group;
  return nullptr;
}

// A caption that is empty or all blanks gives an empty name; substr must not be called with npos.
std::string GroupName(const ControlSpec& group) {
  const auto first = group.caption.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(group.caption.substr(first));
}

std::string AccessibleDescription(const ControlSpec& def) {
  std::string text(def.tooltip);
  // The hidden external-port selector uses the same list but is never shown, so it gets no key
  // text.
  if (def.items == ItemList::ComPorts && !def.hidden) {
    if (!text.empty()) text += ' ';
    text += TextFor(LanguageOf(def), OperatorText::kComSelectorKeys);
  }
  return text;
}

std::string AccessibleName(const ControlSpec& def, const ControlSpec* previous, const ControlSpec* next) {
  std::string name = OwnName(def, previous, next);
  const ControlSpec* group = GroupOf(def);
  // A control with no name of its own stays unnamed, rather than sounding like the group itself.
  if (group == nullptr || name.empty()) return name;
  return GroupName(*group) + ' ' + name;
}

}  // namespace tavro::template102
