#pragma once
// Dialog templates give positions in dialog units, which scale with the dialog's font: a
// horizontal unit is a quarter of the font's average character width, a vertical unit an eighth
// of its height. Converting the same way Windows does keeps every control where the template
// puts it relative to its neighbours, whatever font the fallback picks.

#include <QFont>
#include <QRect>

namespace tavro {

struct DialogBaseUnits {
  int width = 0;   // average character width in pixels
  int height = 0;  // character cell height in pixels
};

// a * b / c rounded half away from zero, as the Windows MulDiv does; 0 when c is 0.
int MulDivRounded(int a, int b, int c);

// Base units of `font`: width is the advance of the 52 Latin letters divided by 52, rounded;
// height is the font's ascent plus descent.
DialogBaseUnits BaseUnitsFor(const QFont& font);

// Each edge is converted on its own (x*width/4, y*height/8, rounded), so adjacent controls that
// touch in dialog units still touch in pixels.
QRect DialogRectToPixels(const QRect& dialogUnits, const DialogBaseUnits& base);
QRect DialogRectToPixels(const QFont& font, const QRect& dialogUnits);

}  // namespace tavro
