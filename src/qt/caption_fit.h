#pragma once

class QWidget;

namespace tavro {

// The templates were drawn for Windows' controls, whose check marks and drop-down buttons take a
// little less room than this toolkit's, and for a font of other proportions. Every direct child of
// `page` that cannot show its text whole takes the free room to its right, up to the next control
// of its row or its group's frame; a caption that still does not fit is set a little narrower,
// never smaller, so every text on the page keeps the template's one size.
void FitTexts(QWidget& page);

}  // namespace tavro
