/*
 * Converts dialog units to pixels with one shared rounding rule, using 64-bit products so that the
 * multiplication cannot overflow.
 */
#include "resources/dialog_units.h"

#include <cstdint>

namespace tavro {

int MulDivRounded(int a, int b, int c) {
  if (c == 0) return 0;
  const std::int64_t num = static_cast<std::int64_t>(a) * b;
  const std::int64_t den = c;
  const bool negative = (num < 0) != (den < 0);
  const std::int64_t absNum = num < 0 ? -num : num;
  const std::int64_t absDen = den < 0 ? -den : den;
  // Rounds on magnitudes and restores the sign afterwards: -7 / 2 gives -4, not -3.
  const std::int64_t q = (absNum + absDen / 2) / absDen;
  return static_cast<int>(negative ? -q : q);
}

DialogBaseUnits BaseUnitsFromMeasures(int latinAlphabetAdvance, int cellHeight) {
  return DialogBaseUnits{MulDivRounded(latinAlphabetAdvance, 1, 52), cellHeight};
}

// Width is the difference of the rounded edges: with base width 6, x 1 and width 1 give edges 2
// and 3, so 1 pixel.
PixelRect DialogRectToPixels(const DialogRect& du, const DialogBaseUnits& base) {
  const int left = MulDivRounded(du.x, base.width, 4);
  const int top = MulDivRounded(du.y, base.height, 8);
  const int right = MulDivRounded(du.x + du.width, base.width, 4);
  const int bottom = MulDivRounded(du.y + du.height, base.height, 8);
  return PixelRect{left, top, right - left, bottom - top};
}

}  // namespace tavro
