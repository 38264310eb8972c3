#include "qt/lit_toggle_style.h"

#include <QAbstractButton>

namespace tavro {

void ShowLitStateClearly(QAbstractButton& button) {
  // Palette references follow whichever palette the button has; an unlit button keeps the style's
  // own look. The keyboard focus on a lit button shows as a highlight-coloured frame.
  button.setStyleSheet(QStringLiteral(
      "QPushButton:checked { background-color: palette(button-text); color: palette(button);"
      " border: 1px solid palette(button-text); padding: 0px; }"
      "QPushButton:checked:focus { border: 2px solid palette(highlight); }"));
}

}  // namespace tavro
