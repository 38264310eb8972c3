#pragma once
// A lit toggle button (a mode button showing the radio's mode, a ticked step box) must stand out
// for a person with low vision. The stock look darkens the face by a shade, hard to tell from an
// unlit one; here the lit face takes the palette's text colour and the caption its face colour,
// so lit and unlit differ as much as text and face do, in a light palette and a dark one alike.

class QAbstractButton;

namespace tavro {

void ShowLitStateClearly(QAbstractButton& button);

}  // namespace tavro
