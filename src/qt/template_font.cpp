#include "qt/template_font.h"

#include <QString>
#include <QStringList>

namespace tavro {

QFont TemplateFont(std::string_view family, int pointSize) {
#ifdef Q_OS_WIN
  // Windows has the template's own fonts.
  QFont font(QString::fromUtf8(family.data(), static_cast<qsizetype>(family.size())));
#else
  // The named font is never there, and asking for it would hand the choice back to the locale.
  static_cast<void>(family);
  QFont font;
  font.setFamilies(QStringList{QString::fromUtf8(kTemplateFontFamily)});
#endif
  font.setPointSize(pointSize);
  return font;
}

}  // namespace tavro
