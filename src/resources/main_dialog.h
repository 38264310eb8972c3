#pragma once
// The main window's template: its font, its client size and the link line, in dialog units, and
// the texts and numbers of its controls. Both front ends build the window from these.

#include <string_view>

#include "resources/dialog_template.h"

namespace tavro::main_dialog {

inline constexpr std::string_view kFontFamily = "MS Shell Dlg";
inline constexpr int kFontPointSize = 8;
inline constexpr DialogRect kClient = {0, 0, 397, 179};
inline constexpr DialogRect kLinkRect = {187, 166, 181, 12};
// The title the template carries until the program sets its own.
inline constexpr std::string_view kTemplateTitle = "Dialog";

inline constexpr std::string_view kRigTabLabel = "\u3000リグ制御\u3000";
inline constexpr std::string_view kPanelTabLabel = "\u3000リモコン\u3000";
inline constexpr std::string_view kLinkToolTip = "ダブルクリックでサイト閲覧";
inline constexpr std::string_view kCreditLineAfterVersion = "  リグ制御ブリッジ  ―  説明書";
inline constexpr int kTabControlId = 1210;
inline constexpr int kLinkControlId = 1209;
inline constexpr int kOkId = 1;
inline constexpr int kCancelId = 2;
inline constexpr std::string_view kOkCaption = "OK";
inline constexpr std::string_view kCancelCaption = "キャンセル";

}  // namespace tavro::main_dialog
