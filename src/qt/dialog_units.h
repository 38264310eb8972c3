#pragma once
// The template arithmetic of resources/dialog_units.h on this toolkit's fonts and rectangles.

#include <QFont>
#include <QRect>

#include "resources/dialog_units.h"

namespace tavro {

// Base units of `font`: width is the advance of the 52 Latin letters divided by 52, rounded;
// height is the font's ascent plus descent.
DialogBaseUnits BaseUnitsFor(const QFont& font);

QRect DialogRectToPixels(const QRect& dialogUnits, const DialogBaseUnits& base);
QRect DialogRectToPixels(const QFont& font, const QRect& dialogUnits);

}  // namespace tavro
