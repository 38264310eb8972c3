#include "qt/edge_line.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

namespace tavro {

void ShowEdgeLine(QLabel& label, const QString& text, const QRect& place, Qt::Alignment side) {
  const QFontMetrics metrics(label.font());
  // Two pixels each side, as the group's own caption keeps from the frame line.
  constexpr int kPad = 2;
  const QString shown = metrics.elidedText(text, Qt::ElideRight, place.width() - 2 * kPad);
  const int width = text.isEmpty() ? 0 : std::min(place.width(), metrics.horizontalAdvance(shown) + 2 * kPad);
  const int left = side.testFlag(Qt::AlignRight) ? place.right() + 1 - width : place.left();
  label.setGeometry(left, place.top(), width, place.height());
  label.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  if (label.text() != shown) label.setText(shown);
  label.setToolTip(shown == text ? QString() : text);
}

}  // namespace tavro
