#pragma once
// A line of text on a group's top edge: it hides the frame only where its text is, at the left or
// the right end of its place; a text longer than the place is cut with an ellipsis and given whole
// as the tooltip and the accessible description.

#include <QRect>
#include <QString>

class QLabel;

namespace tavro {

void ShowEdgeLine(QLabel& label, const QString& text, const QRect& place, Qt::Alignment side);

}  // namespace tavro
