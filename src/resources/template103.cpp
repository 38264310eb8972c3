/*
 * Builds the panel's control table on first use and answers lookups and screen-reader texts from
 * it. The Add functions append rows to one vector, whose order is the creation and keyboard order,
 * and Tables keeps that Japanese list beside an English copy for the rest of the run. Spans lead
 * into those kept vectors. A row's language is told by its address alone, so a description must be
 * asked for with the table's own element; a copied English row would count as Japanese.
 */
#include "resources/template103.h"

#include "resources/operator_texts.h"
#include "resources/template_texts.h"
#include "resources/template103_ids.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace tavro::template103 {
namespace {

using K = ControlKind;

constexpr std::array<std::string_view, 5> kRowLabels = {"10", "100", "1K", "20K", "1M"};
// Tops of the step table's rows; the 20 kHz row of the three right-hand columns sits a unit lower.
constexpr std::array<int, 5> kRowTops = {25, 36, 49, 61, 74};
// Two units above kRowTops, one in the 100 row, for edits 12 units high beside boxes of 10.
constexpr std::array<int, 5> kEditTops = {23, 35, 47, 59, 72};
// Indexed by column like kColumnTips, kColumnNames and the first index of kStepBoxes, so the four
// must keep the same order.
constexpr std::array<int, 4> kColumnLeft = {134, 206, 217, 228};
constexpr std::array<std::string_view, 4> kColumnTips = {
    "ステップ量の設定 ダイヤル", "ステップ量の設定 Down/Up(マウスL/R)", "ステップ量の設定 マウスホイール",
    "ステップ量の設定 メモリースキャン"};
constexpr std::array<std::string_view, 4> kColumnNames = {"Dial", "LR", "Wh", "Sc"};

// Accessible names made of a column and a row ("Dial 1K"); they live as long as the program.
std::string_view Keep(std::string text) {
  // Each text has its own heap object because growing the vector moves its elements, and a short
  // string may keep its characters inside itself, so views into plain elements would dangle. No
  // lock is taken, as the calls all come from building the static table, which C++ lets one thread
  // do.
  static std::vector<std::unique_ptr<std::string>> kept;
  kept.push_back(std::make_unique<std::string>(std::move(text)));
  return *kept.back();
}

void AddStepTable(std::vector<ControlSpec>& out) {
  out.push_back({kStaticId, K::Label, "ｽﾃｯﾌﾟ設定 (周波数/角度、ms)", {}, {134, 4, 104, 8}});
  out.push_back({kStaticId, K::Label, "Dial", {}, {132, 14, 16, 8}});
  out.push_back({kStaticId, K::Label, "0.1°", {}, {149, 14, 16, 8}});
  out.push_back({kStaticId, K::Label, "step", {}, {167, 14, 16, 8}});
  out.push_back({kStaticId, K::Label, "ms", {}, {188, 14, 14, 8}});
  out.push_back({kStaticId, K::Label, "LR Wh Sc -", {}, {206, 14, 34, 8}});
  out.push_back({kStaticId, K::Label, "｜", {}, {239, 25, 3, 58}});
  for (std::size_t row = 0; row < 5; ++row) {
    const int top = kRowTops[row];
    // In row 3 the Dial box and the row label stay at 61 while the LR, Wh and Sc boxes go to 62.
    const int tipped = row == 3 ? top + 1 : top;
    out.push_back({kStepBoxes[0][row], K::Toggle, {}, kColumnTips[0], {kColumnLeft[0], top, 12, 10}, false,
                   Keep(std::string(kColumnNames[0]) + " " + std::string(kRowLabels[row]))});
    out.push_back({kAngleEdits[row], K::Edit, {}, "ダイヤルのステップ角度設定", {147, kEditTops[row], 18, 12}, false,
                   Keep("0.1° " + std::string(kRowLabels[row]))});
    out.push_back({kStaticId, K::Label, kRowLabels[row], {}, {167, top, 15, 8}});
    out.push_back({kIntervalEdits[row], K::Edit, {}, "UP/DOWNとM-SCANのステップ時間調整", {184, kEditTops[row], 21, 12},
                   false, Keep("ms " + std::string(kRowLabels[row]))});
    for (std::size_t column = 1; column < 4; ++column) {
      // The 1 MHz Down/Up box has always had its own wording.
      const std::string_view tip =
          column == 1 && row == 4 ? std::string_view("ステップ量の設定 Down/Up(マウスLR)") : kColumnTips[column];
      out.push_back({kStepBoxes[column][row], K::Toggle, {}, tip, {kColumnLeft[column], tipped, 10, 10}, false,
                     Keep(std::string(kColumnNames[column]) + " " + std::string(kRowLabels[row]))});
    }
  }
}

void AddTuning(std::vector<ControlSpec>& out) {
  out.push_back({kDisplay, K::Display, kDisplayCaption, {}, {7, 8, 119, 26}, false, "周波数"});
  out.push_back({kDial, K::Dial, {}, {}, {11, 40, 104, 100}, false, "ダイヤル"});
  out.push_back({kFollowOutside, K::Check, "画面外追従", "ダイヤルとUP/DOWNのマウス追従範囲", {11, 145, 48, 21}});
  out.push_back({kLogSsb, K::Check, "交信ﾛｸﾞSSB を\nLSB/USB表示", "交信ﾛｸﾞSSBをLSB/USBで表示する", {64, 145, 59, 21}});
  // Called here, between the check boxes and the pad, because position in the vector decides the
  // keyboard order.
  AddStepTable(out);
  out.push_back({kClickPadHeading, K::Label, "DOWN/UP (ﾏｳｽL/R) ", "ダイヤルの中心円でもDOWN/UPができます",
                 {136, 90, 69, 8}});
  out.push_back({kWheel, K::Check, "Wheel", "ダイヤルと枠内でマウスホイール使用する", {209, 89, 31, 10}});
  out.push_back({kClickPad, K::Area, {}, {}, {136, 101, 102, 40}, true, "DOWN/UP"});
  // Placed around the pad at start-up.
  for (int frame : {kFrameLeft, kFrameRight, kFrameTop, kFrameBottom})
    out.push_back({frame, K::Frame, {}, {}, {136, 101, 1, 1}});
  // The three buttons from here on are hidden; their rectangles overlap the dial's, which covers
  // 11 to 115 across and 40 to 140 down.
  out.push_back({kApplyButton, K::Button, "確定", {}, {77, 106, 34, 14}, true});
  out.push_back({1001, K::Button, "Button3", {}, {77, 122, 34, 14}, true});
  out.push_back({1002, K::Button, "Button4", {}, {77, 138, 34, 6}, true});
}

void AddModeButtons(std::vector<ControlSpec>& out) {
  static constexpr std::array<std::string_view, 8> kNames = {"MODE 1", "MODE 2", "MODE 3", "MODE 4",
                                                             "MODE 5", "MODE 6", "MODE 7", "MODE 8"};
  // Two rows of four, 26 units apart: position 5 is column 1 of the lower row, so x is 161 and y
  // is 157.
  for (std::size_t p = 0; p < kModeButtons.size(); ++p) {
    const int x = 135 + 26 * static_cast<int>(p % 4);
    const int y = p < 4 ? 144 : 157;
    out.push_back({kModeButtons[p], K::Toggle, {}, "MODE 表示と設定(PopupMenu)", {x, y, 26, 12}, false, kNames[p]});
  }
}

// Ten memories down the right edge, their scan boxes beside them, the scan controls below.
void AddMemories(std::vector<ControlSpec>& out) {
  static constexpr std::array<std::string_view, 10> kDigits = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  out.push_back({kStaticId, K::Label, "ﾒﾓﾘｰ周波数", {}, {245, 4, 56, 8}});
  // A step of 12 leaves one unit between buttons 11 high; slot 9 starts at 122 and ends at 133,
  // above the scan controls at 136. The check box numbers come from a list because they are not
  // consecutive: slot 3 is 1171, slot 4 is 1228.
  for (std::size_t slot = 0; slot < kMemoryButtons.size(); ++slot) {
    const int y = 14 + 12 * static_cast<int>(slot);
    // The text after the digit must match a piece row of the English table byte for byte, or the
    // English tooltip stays Japanese.
    out.push_back({kMemoryButtons[slot], K::Button, {},
                   Keep("M" + std::string(kDigits[slot]) + " 設定(+CTRL)、消去(+CTRL+SHIFT)"), {245, y, 56, 11}, false,
                   Keep("M" + std::string(kDigits[slot]))});
    out.push_back({kMemoryChecks[slot], K::Check, kDigits[slot],
                   Keep("M" + std::string(kDigits[slot]) + "-SCAN 範囲に含める"), {303, y, 20, 11}});
  }
  out.push_back({kMemoryAll, K::Check, "全", "M-SCAN 全てチェック", {303, 136, 20, 11}});
  out.push_back({kScanStart, K::Button, "ｽｷｬﾝ開始", "M-SCAN 開始／停止(一時停止中にMode変更が可能)", {245, 136, 30, 12}});
  out.push_back({kScanPause, K::Button, "一時停止", "スキャン一時停止、一時停止した周波数から再開", {276, 136, 26, 12}});
  out.push_back({kScanContinue, K::Check, "連続", "M-SCAN 繰り返し", {245, 150, 28, 10}});
  out.push_back({kSpot, K::Check, "ｽﾎﾟｯﾄ", "M-SCAN スポットスキャン(BandWait秒ワッチ、最小時間2秒)", {275, 150, 28, 10},
                 true});
  out.push_back({kBandWaitOn, K::Check, "BandWait(秒)", "バンド切替時のタイマー 使用する", {245, 163, 50, 10}});
  out.push_back({kBandWaitSeconds, K::Edit, {}, "バンド切替時のタイマー(0～60.0秒)", {297, 162, 26, 12}, false,
                 "BandWait(秒)"});
}

std::vector<ControlSpec> BuildControls() {
  std::vector<ControlSpec> out;
  AddTuning(out);
  AddModeButtons(out);
  AddMemories(out);
  return out;
}

}  // namespace

namespace {

const ControlTables<ControlSpec>& Tables() {
  // The English rows start as copies and only their three texts change here, so numbers, order and
  // rectangles agree. A text the table has nothing for, such as "Dial 1K", comes back unchanged.
  static const ControlTables<ControlSpec> kTables(BuildControls(), [](ControlSpec& c) {
    c.caption = TemplateText(Language::English, c.caption);
    c.tooltip = TemplateText(Language::English, c.tooltip);
    c.label = TemplateText(Language::English, c.label);
  });
  return kTables;
}

const std::vector<ControlSpec>& Table(Language language) { return Tables().In(language); }

Language LanguageOf(const ControlSpec& def) { return Tables().LanguageOf(def); }

}  // namespace

std::span<const ControlSpec> Controls(Language language) { return Table(language); }

const ControlSpec* FindControl(int id, Language language) { return FindControlById(Controls(language), id); }

std::string AccessibleName(const ControlSpec& def) {
  if (def.caption.empty()) return std::string(!def.label.empty() ? def.label : def.tooltip);
  std::string name(def.caption);
  // A caption of two lines, "Log SSB as" over "LSB/USB", is read out as "Log SSB as LSB/USB".
  std::replace(name.begin(), name.end(), '\n', ' ');
  return name;
}

std::string AccessibleName(const ControlSpec& def, std::string_view caption) {
  // A caption set at run time is returned as given, line breaks included.
  return caption.empty() ? AccessibleName(def) : std::string(caption);
}

std::string AccessibleDescription(const ControlSpec& def) {
  const auto among = [&def](const auto& ids) { return std::find(ids.begin(), ids.end(), def.id) != ids.end(); };
  std::string_view keys;
  if (def.id == kDial) keys = TextFor(LanguageOf(def), OperatorText::kDialKeys);
  else if (among(kModeButtons)) keys = TextFor(LanguageOf(def), OperatorText::kModeButtonKeys);
  else if (among(kMemoryButtons)) keys = TextFor(LanguageOf(def), OperatorText::kMemoryKeys);
  // The blank goes in only between two texts that are both there: the dial has no tooltip, so its
  // description is the keys alone.
  std::string text(def.tooltip);
  if (!text.empty() && !keys.empty()) text += ' ';
  return text + std::string(keys);
}

}  // namespace tavro::template103
