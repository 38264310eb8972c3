#pragma once
// The font a dialog template names, as this platform can show it.

#include <QFont>

#include <string_view>

namespace tavro {

// The font for a template's `family` at `pointSize`. The Windows families the templates name are
// not found here; one substitute with Japanese glyphs stands in for all of them.
QFont TemplateFont(std::string_view family, int pointSize);

}  // namespace tavro
