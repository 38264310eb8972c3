#pragma once
// Fonts substituted for the template's may need more room than the template gives a caption;
// the page's check boxes, labels and drop-down lists take what the shared fitting rule allows.

#include <windows.h>

namespace tavro::win32 {

// Grows the shown controls of `page` (a dialog made from a template) that cannot show their
// text whole, and draws a caption that still lacks room in a narrower font, as the other front
// end does. The page keeps the fonts it is given until it is destroyed.
void FitTexts(HWND page);

}  // namespace tavro::win32
