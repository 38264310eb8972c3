#pragma once
// The templates were drawn for one system's controls and fonts; elsewhere a caption may need a
// little more room than its rectangle. A control that cannot show its text whole takes the free
// room to its right, up to the next control of its row or its group's frame, and no more than it
// lacks. Every front end measures its own controls and asks this rule where they may grow.

#include <span>
#include <vector>

#include "resources/dialog_units.h"

namespace tavro {

struct FitControl {
  PixelRect rect;          // on the page, in pixels
  bool group = false;      // a group frame: never grown, bounds what it contains
  int missingWidth = 0;    // pixels the control lacks to show its text whole; <= 0: it fits
};

// The width each of `controls` (the page's shown controls, in template order) takes. A control
// grows after the ones before it have, so two neighbours never take the same room.
std::vector<int> FittedWidths(std::span<const FitControl> controls, int pageWidth);

}  // namespace tavro
