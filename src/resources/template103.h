#pragma once
// The remote panel's dialog template: every control's number, kind, caption, tooltip and
// rectangle in dialog units. The view builds its widgets from this table and nothing else, so a
// control's number stays its identity from the template to the widget's object name.
// Texts are UTF-8.

#include <span>
#include <string>
#include <string_view>

#include "resources/dialog_template.h"
#include "resources/language.h"
#include "resources/template103_ids.h"

namespace tavro::template103 {

enum class ControlKind {
  Label,    // static text
  Display,  // the frequency display: centred, sunken, large font
  Dial,     // the jog dial's place
  Check,    // check box
  Toggle,   // check box drawn as a toggle button
  Edit,
  Button,
  Frame,    // black frame static
  Area,     // hidden static whose rectangle is used
};

inline constexpr int kStaticId = kStaticControlId;

using tavro::DialogRect;

struct ControlSpec {
  int id = kStaticId;
  ControlKind kind = ControlKind::Label;
  std::string_view caption;
  std::string_view tooltip;
  DialogRect rect;
  bool hidden = false;
  // What a screen reader calls a control that has no caption: the text of its label.
  std::string_view label = {};
};

inline constexpr int kTemplateId = 103;
inline constexpr int kWidthDu = 326;
inline constexpr int kHeightDu = 177;
inline constexpr std::string_view kFontFamily = "MS UI Gothic";
inline constexpr int kFontPointSize = 9;
inline constexpr std::string_view kDisplayFontFamily = "ＭＳ ゴジック";
inline constexpr int kDisplayFontPointSize = 24;
// Initial caption of the display, replaced at start-up.
inline constexpr std::string_view kDisplayCaption = "スタティック";
// Where the click pad is framed when the template has no pad, in panel pixels.
inline constexpr int kFallbackPadLeft = 260, kFallbackPadTop = 160, kFallbackPadRight = 416,
                     kFallbackPadBottom = 260;
// The scan buttons' captions: at rest (the templates'), while a scan runs, while it pauses.
inline constexpr std::string_view kScanIdleCaption = "ｽｷｬﾝ開始";
inline constexpr std::string_view kScanRunningCaption = "ｽｷｬﾝ中";
inline constexpr std::string_view kPauseCaption = "一時停止";
inline constexpr std::string_view kResumeCaption = "再開";
// Shown beside a step edit whose text was not an integer (and so was replaced); through
// TemplateText in the window's language.
inline constexpr std::string_view kNotAnInteger = "整数を入力してください。";

// Not in the template: below the frequency display, why it shows another value than the link's
// (a frequency beyond the panel). The number a front end gives that line.
inline constexpr DialogRect kRangeNoticeRectDu = {7, 34, 119, 8};
inline constexpr int kRangeNoticeId = 2005;

// Every control of the template, in creation (and so keyboard) order, with its texts in
// `language` (template_texts.h); the rectangles are the same in every language.
std::span<const ControlSpec> Controls(Language language = OperatorLanguage());

// The control with number `id`, or nullptr when the template has none.
const ControlSpec* FindControl(int id, Language language = OperatorLanguage());

// What a screen reader calls a control: its caption (lines joined by a blank), else its label,
// else its tooltip.
std::string AccessibleName(const ControlSpec& def);
// The same for a control whose caption is set while the program runs: that caption while it
// has one, else what the table names the control.
std::string AccessibleName(const ControlSpec& def, std::string_view caption);
// What a screen reader is told after the name: the tooltip, then the keys the control takes
// (the dial's arrows and page keys, a memory's Space forms, a mode button's menu keys).
std::string AccessibleDescription(const ControlSpec& def);

}  // namespace tavro::template103
