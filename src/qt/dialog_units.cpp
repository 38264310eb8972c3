/*
 * Measures a Qt font and carries rectangles to and from the plain types that the shared template
 * arithmetic works on.
 */
#include "qt/dialog_units.h"

#include <QFontMetrics>
#include <QString>

namespace tavro {

DialogBaseUnits BaseUnitsFor(const QFont& font) {
  static const QString kAlphabet =
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  const QFontMetrics metrics(font);
  return BaseUnitsFromMeasures(metrics.horizontalAdvance(kAlphabet), metrics.ascent() + metrics.descent());
}

QRect DialogRectToPixels(const QRect& dialogUnits, const DialogBaseUnits& base) {
  // Wrapping the numbers in a DialogRect selects the plain overload, which returns a PixelRect,
  // rather than this QRect one.
  const PixelRect px = DialogRectToPixels(
      DialogRect{dialogUnits.x(), dialogUnits.y(), dialogUnits.width(), dialogUnits.height()}, base);
  return QRect(px.x, px.y, px.width, px.height);
}

QRect DialogRectToPixels(const QFont& font, const QRect& dialogUnits) {
  return DialogRectToPixels(dialogUnits, BaseUnitsFor(font));
}

}  // namespace tavro
