/*
 * Shrinks a widget's font by half points until its size hint fits its width or 5 points is
 * reached.
 */
#include "ui/caption_fit.h"

#include <QWidget>

namespace tavro {

void FitCaption(QWidget& widget) {
  constexpr qreal kSmallestPointSize = 5.0;
  QFont font = widget.font();
  while (font.pointSizeF() > kSmallestPointSize && widget.sizeHint().width() > widget.width()) {
    font.setPointSizeF(font.pointSizeF() - 0.5);
    widget.setFont(font);
  }
}

}  // namespace tavro
