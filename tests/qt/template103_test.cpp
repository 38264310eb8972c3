/*
 * Checks the remote panel's control table once for each language in kLanguages: unique numbers,
 * places inside the page, the presence of the named controls, and a set of exact captions,
 * tooltips and rectangles. The expected texts are written in Japanese and passed through
 * TemplateText with the language under test, so one list of cases serves all languages. Rectangles
 * and the hidden flag are compared as they stand, which means a translation may change words but
 * never move a control.
 */
#include "resources/template103.h"

#include <gtest/gtest.h>

#include "resources/template_texts.h"

#include <set>
#include <string>

namespace tavro::template103 {
namespace {

// Every check in each of the window's languages: the texts change, the places and numbers stay.
class Template103 : public ::testing::TestWithParam<Language> {};

// Both axes must intersect. Controls 1005 (x 11, width 48) and 1024 (x 64) share the rows from 145
// on and still pass, since 64 < 59 fails.
bool Overlap(const DialogRect& a, const DialogRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST_P(Template103, ControlNumbersAreUnique) {
  std::set<int> seen;
  for (const ControlSpec& c : Controls(GetParam())) {
    // The shared static id is skipped before the insert, as its second use would count as a
    // duplicate.
    if (c.id == kStaticId) continue;
    EXPECT_TRUE(seen.insert(c.id).second) << "control " << c.id << " appears twice";
    // The pointer must be that of the very element in the table, so both calls have to refer to
    // the same lasting storage.
    EXPECT_EQ(FindControl(c.id, GetParam()), &c);
  }
  // 9999 stands for an id that is not in the table; giving it to a control breaks this check.
  EXPECT_EQ(FindControl(9999, GetParam()), nullptr);
}

// Frames are placed around the click pad at start-up, so their template places do not count.
TEST_P(Template103, ShownControlsFitThePageAndDoNotOverlap) {
  std::vector<const ControlSpec*> shown;
  for (const ControlSpec& c : Controls(GetParam())) {
    // Hidden controls may lie on top of others: 1006 at {77, 106, 34, 14} sits wholly within 1003
    // at {11, 40, 104, 100}. Leaving the loop here also frees them and the frames from the page
    // limits below.
    if (c.hidden || c.kind == ControlKind::Frame) continue;
    EXPECT_GE(c.rect.x, 0) << c.id;
    EXPECT_GE(c.rect.y, 0) << c.id;
    EXPECT_LE(c.rect.x + c.rect.width, kWidthDu) << c.id << " " << c.caption;
    EXPECT_LE(c.rect.y + c.rect.height, kHeightDu) << c.id << " " << c.caption;
    shown.push_back(&c);
  }
  // The inner index starts one past the outer, so each pair is compared once and no control with
  // itself.
  for (std::size_t i = 0; i < shown.size(); ++i)
    for (std::size_t j = i + 1; j < shown.size(); ++j)
      EXPECT_FALSE(Overlap(shown[i]->rect, shown[j]->rect))
          << shown[i]->id << " " << shown[i]->caption << " / " << shown[j]->id << " " << shown[j]->caption;
}

// Looks up every id the page's constants name, so a control dropped from the table is reported by
// its number. It does not notice additional controls in the table.
TEST_P(Template103, EveryControlOfThePageIsThere) {
  std::vector<int> ids = {kDisplay, kDial, kFollowOutside, kLogSsb, kWheel, kClickPad, kClickPadHeading,
                          kApplyButton, 1001, 1002, kFrameTop, kFrameBottom, kFrameLeft, kFrameRight,
                          kMemoryAll, kScanStart, kScanPause, kScanContinue, kBandWaitOn, kBandWaitSeconds, kSpot};
  // The step boxes are stored by column and are flattened here; the other arrays are appended
  // whole, so an id added to one of them is checked without a change to this test.
  for (const auto& column : kStepBoxes) ids.insert(ids.end(), column.begin(), column.end());
  ids.insert(ids.end(), kAngleEdits.begin(), kAngleEdits.end());
  ids.insert(ids.end(), kIntervalEdits.begin(), kIntervalEdits.end());
  ids.insert(ids.end(), kModeButtons.begin(), kModeButtons.end());
  ids.insert(ids.end(), kMemoryButtons.begin(), kMemoryButtons.end());
  ids.insert(ids.end(), kMemoryChecks.begin(), kMemoryChecks.end());
  for (int id : ids) EXPECT_NE(FindControl(id, GetParam()), nullptr) << id;
}

// Pins sample controls exactly. Hidden ones are included because the overlap test passes over
// them, so their places are held only here.
TEST_P(Template103, CaptionsTooltipsAndPlacesAreTheTemplates) {
  struct Case { int id; std::string_view caption, tooltip; DialogRect rect; bool hidden; };
  for (const Case& c : {
           Case{1004, "スタティック", "", {7, 8, 119, 26}, false},
           Case{1003, "", "", {11, 40, 104, 100}, false},
           Case{1005, "画面外追従", "ダイヤルとUP/DOWNのマウス追従範囲", {11, 145, 48, 21}, false},
           Case{1024, "交信ﾛｸﾞSSB を\nLSB/USB表示", "交信ﾛｸﾞSSBをLSB/USBで表示する", {64, 145, 59, 21}, false},
           Case{1263, "DOWN/UP (ﾏｳｽL/R) ", "ダイヤルの中心円でもDOWN/UPができます", {136, 90, 69, 8}, false},
           Case{1255, "Wheel", "ダイヤルと枠内でマウスホイール使用する", {209, 89, 31, 10}, false},
           Case{1015, "", "", {136, 101, 102, 40}, true},
           Case{1006, "確定", "", {77, 106, 34, 14}, true},
           Case{1234, "", "MODE 表示と設定(PopupMenu)", {135, 144, 26, 12}, false},
           Case{1241, "", "MODE 表示と設定(PopupMenu)", {213, 157, 26, 12}, false},
       }) {
    const ControlSpec* control = FindControl(c.id, GetParam());
    // The control is dereferenced below, so a missing one ends the test instead of crashing it;
    // the differences after it are all reported.
    ASSERT_NE(control, nullptr) << c.id;
    // The Japanese text is the key to the text of the current language, and an empty one is looked
    // up the same way.
    EXPECT_EQ(control->caption, TemplateText(GetParam(), c.caption)) << c.id;
    EXPECT_EQ(control->tooltip, TemplateText(GetParam(), c.tooltip)) << c.id;
    EXPECT_EQ(control->rect, c.rect) << c.id;
    EXPECT_EQ(control->hidden, c.hidden) << c.id;
  }
  // These controls are checked for their tooltip alone, so moving one of them does not fail here
  // unless its place is listed elsewhere.
  struct Tip { int id; std::string_view tooltip; };
  for (const Tip& t : {Tip{1016, "ステップ量の設定 ダイヤル"}, Tip{1025, "ステップ量の設定 ダイヤル"},
                       Tip{1031, "ステップ量の設定 Down/Up(マウスL/R)"}, Tip{1032, "ステップ量の設定 Down/Up(マウスLR)"},
                       Tip{1037, "ステップ量の設定 マウスホイール"}, Tip{1042, "ステップ量の設定 メモリースキャン"},
                       Tip{1026, "ダイヤルのステップ角度設定"}, Tip{1027, "UP/DOWNとM-SCANのステップ時間調整"},
                       Tip{1213, "M0 設定(+CTRL)、消去(+CTRL+SHIFT)"}, Tip{1222, "M9 設定(+CTRL)、消去(+CTRL+SHIFT)"},
                       Tip{1171, "M3-SCAN 範囲に含める"}, Tip{1177, "M9-SCAN 範囲に含める"},
                       Tip{1178, "M-SCAN 全てチェック"}, Tip{1224, "M-SCAN 繰り返し"},
                       Tip{1230, "M-SCAN スポットスキャン(BandWait秒ワッチ、最小時間2秒)"},
                       Tip{1223, "M-SCAN 開始／停止(一時停止中にMode変更が可能)"},
                       Tip{1252, "スキャン一時停止、一時停止した周波数から再開"},
                       Tip{1253, "バンド切替時のタイマー(0～60.0秒)"}, Tip{1254, "バンド切替時のタイマー 使用する"}}) {
    const ControlSpec* control = FindControl(t.id, GetParam());
    ASSERT_NE(control, nullptr) << t.id;
    EXPECT_EQ(control->tooltip, TemplateText(GetParam(), t.tooltip)) << t.id;
  }
  // The step table's places: the four columns and the five rows.
  EXPECT_EQ(FindControl(1016, GetParam())->rect.x, 134);
  // The second to fourth columns stand 11 units apart: 206, 217 and 228.
  EXPECT_EQ(FindControl(1028, GetParam())->rect.x, 206);
  EXPECT_EQ(FindControl(1033, GetParam())->rect.x, 217);
  EXPECT_EQ(FindControl(1038, GetParam())->rect.x, 228);
  EXPECT_EQ(FindControl(1025, GetParam())->rect.y, 74);
  EXPECT_EQ(FindControl(1007, GetParam())->rect.x, 147);
  EXPECT_EQ(FindControl(1011, GetParam())->rect.x, 184);
}

// The language code becomes the end of each test's name, so codes must be unique and made of
// characters GoogleTest accepts in names.
INSTANTIATE_TEST_SUITE_P(Languages, Template103, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) { return std::string(LanguageCode(info.param)); });

}  // namespace
}  // namespace tavro::template103
