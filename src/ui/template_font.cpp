/*
 * Builds one fixed Japanese font at the requested size, whatever family is named.
 */
#include "ui/template_font.h"

namespace tavro {

QFont TemplateFont(std::string_view /*family*/, int pointSize) {
  QFont font(QStringLiteral("Noto Sans CJK JP"));
  font.setPointSize(pointSize);
  return font;
}

}  // namespace tavro
