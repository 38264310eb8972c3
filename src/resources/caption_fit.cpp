/*
 * Widens controls that lack room for their text, working on a copy of their rectangles so that
 * each later control measures against widths already grown. The limit starts at the page width and
 * each obstacle can only lower it.
 */
#include "resources/caption_fit.h"

#include <algorithm>

namespace tavro {

std::vector<int> FittedWidths(std::span<const FitControl> controls, int pageWidth) {
  std::vector<PixelRect> placed;
  placed.reserve(controls.size());
  for (const FitControl& c : controls) placed.push_back(c.rect);
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const FitControl& c = controls[i];
    if (c.group || c.missingWidth <= 0) continue;
    const PixelRect place = placed[i];
    const int right = place.x + place.width;
    int limit = pageWidth;
    for (std::size_t j = 0; j < controls.size(); ++j) {
      if (j == i) continue;
      const PixelRect& o = placed[j];
      if (controls[j].group) {
        const bool inside = o.x <= place.x && o.y <= place.y && place.x + place.width <= o.x + o.width &&
                            place.y + place.height <= o.y + o.height;
        if (inside) limit = std::min(limit, o.x + o.width - 2);  // inside its frame
        continue;
      }
      const bool sameRow = o.y < place.y + place.height && place.y < o.y + o.height;
      if (sameRow && o.x >= right) limit = std::min(limit, o.x - 1);
    }
    // A limit left of the control's edge gives a negative difference, which the clamp turns into
    // 0, so nothing shrinks. With right 100, limit 120 and 30 missing, the control grows by 20.
    placed[i].width += std::clamp(limit - right, 0, c.missingWidth);
  }
  std::vector<int> widths;
  widths.reserve(placed.size());
  for (const PixelRect& p : placed) widths.push_back(p.width);
  return widths;
}

}  // namespace tavro
