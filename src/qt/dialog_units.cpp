#include "qt/dialog_units.h"

#include <QFontMetrics>
#include <QString>
#include <cstdint>

namespace tavro {

int MulDivRounded(int a, int b, int c) {
  if (c == 0) return 0;
  const std::int64_t num = static_cast<std::int64_t>(a) * b;
  const std::int64_t den = c;
  const bool negative = (num < 0) != (den < 0);
  const std::int64_t absNum = num < 0 ? -num : num;
  const std::int64_t absDen = den < 0 ? -den : den;
  const std::int64_t q = (absNum + absDen / 2) / absDen;
  return static_cast<int>(negative ? -q : q);
}

DialogBaseUnits BaseUnitsFor(const QFont& font) {
  static const QString kAlphabet =
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  const QFontMetrics metrics(font);
  DialogBaseUnits base;
  base.width = MulDivRounded(metrics.horizontalAdvance(kAlphabet), 1, 52);
  base.height = metrics.ascent() + metrics.descent();
  return base;
}

QRect DialogRectToPixels(const QRect& dialogUnits, const DialogBaseUnits& base) {
  // QRect::right() is inclusive, so work from the exclusive edge x + width.
  const int left = MulDivRounded(dialogUnits.x(), base.width, 4);
  const int top = MulDivRounded(dialogUnits.y(), base.height, 8);
  const int right = MulDivRounded(dialogUnits.x() + dialogUnits.width(), base.width, 4);
  const int bottom = MulDivRounded(dialogUnits.y() + dialogUnits.height(), base.height, 8);
  return QRect(left, top, right - left, bottom - top);
}

QRect DialogRectToPixels(const QFont& font, const QRect& dialogUnits) {
  return DialogRectToPixels(dialogUnits, BaseUnitsFor(font));
}

}  // namespace tavro
