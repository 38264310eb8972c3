#pragma once
// The dialog templates name Windows fonts ("MS UI Gothic", "MS Shell Dlg") that a Linux desktop
// does not have. Left to the desktop's fallback, the stand-in depends on the locale: under a
// Latin locale Latin text gets a Latin font and Japanese text a CJK one, so one caption mixes
// two fonts and selectors cut their longest items, while under a Japanese locale all of it comes
// from the CJK font. Every template font is therefore replaced by one font that has both scripts,
// the CJK font the install step brings, in every locale, so the template's sizes hold everywhere.

#include <QFont>
#include <string_view>

namespace tavro {

// The one stand-in for the templates' fonts (package fonts-noto-cjk).
inline constexpr const char* kTemplateFontFamily = "Noto Sans CJK JP";

// The font to use for a template that names `family` at `pointSize` points.
QFont TemplateFont(std::string_view family, int pointSize);

}  // namespace tavro
