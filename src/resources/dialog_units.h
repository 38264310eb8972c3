#pragma once
// Dialog templates give positions in dialog units, which scale with the dialog's font: a
// horizontal unit is a quarter of the font's average character width, a vertical unit an eighth
// of its height. Every front end converts the same way Windows does, so each keeps every control
// where the template puts it relative to its neighbours, whatever font the system picks.

#include "resources/dialog_template.h"

namespace tavro {

struct DialogBaseUnits {
  int width = 0;   // average character width in pixels
  int height = 0;  // character cell height in pixels
  friend bool operator==(const DialogBaseUnits&, const DialogBaseUnits&) = default;
};

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// a * b / c rounded half away from zero, as the Windows MulDiv does; 0 when c is 0.
int MulDivRounded(int a, int b, int c);

// Base units from a font's measures: the advance of the 52 Latin letters A-Z a-z, divided by 52
// and rounded, and the cell height (ascent plus descent).
DialogBaseUnits BaseUnitsFromMeasures(int latinAlphabetAdvance, int cellHeight);

// Each edge is converted on its own (x*width/4, y*height/8, rounded), so adjacent controls that
// touch in dialog units still touch in pixels.
PixelRect DialogRectToPixels(const DialogRect& dialogUnits, const DialogBaseUnits& base);

}  // namespace tavro
