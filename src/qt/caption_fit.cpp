#include "qt/caption_fit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace tavro {

namespace {

// How many pixels `widget` lacks to show its caption, or its longest item, whole.
int MissingWidth(QWidget& widget) {
  const QFontMetrics metrics(widget.font());
  if (auto* combo = qobject_cast<QComboBox*>(&widget)) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = false;
    option.frame = true;
    const QRect field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i) widest = std::max(widest, metrics.horizontalAdvance(combo->itemText(i)));
    return widest + 2 - field.width();  // the item is drawn one pixel in from each side
  }
  if (auto* box = qobject_cast<QCheckBox*>(&widget)) {
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    const QRect contents = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    return metrics.horizontalAdvance(box->text()) - contents.width();
  }
  if (auto* label = qobject_cast<QLabel*>(&widget)) {
    return metrics.horizontalAdvance(label->text()) - label->contentsRect().width();
  }
  return 0;
}

}  // namespace

void FitTexts(QWidget& page) {
  std::vector<QWidget*> shown;
  for (QWidget* w : page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!w->isHidden()) shown.push_back(w);
  }
  for (QWidget* widget : shown) {
    if (qobject_cast<QGroupBox*>(widget)) continue;
    int missing = MissingWidth(*widget);
    if (missing <= 0) continue;
    const QRect place = widget->geometry();
    int limit = page.width();
    for (QWidget* other : shown) {
      if (other == widget) continue;
      const QRect o = other->geometry();
      if (qobject_cast<QGroupBox*>(other)) {
        if (o.contains(place)) limit = std::min(limit, o.x() + o.width() - 2);  // inside its frame
        continue;
      }
      const bool sameRow = o.top() <= place.bottom() && place.top() <= o.bottom();
      if (sameRow && o.x() >= place.x() + place.width()) limit = std::min(limit, o.x() - 1);
    }
    const int grow = std::clamp(limit - (place.x() + place.width()), 0, missing);
    widget->resize(place.width() + grow, place.height());
    missing = MissingWidth(*widget);
    if (missing > 0 && !qobject_cast<QComboBox*>(widget)) {
      QFont font = widget->font();
      const int needed = QFontMetrics(font).horizontalAdvance(
          qobject_cast<QLabel*>(widget) ? qobject_cast<QLabel*>(widget)->text()
                                        : qobject_cast<QAbstractButton*>(widget)->text());
      const int stretch = std::max(50, 100 * (needed - missing) / std::max(1, needed));
      for (int s = stretch; s >= 50; --s) {
        font.setStretch(s);
        widget->setFont(font);
        if (MissingWidth(*widget) <= 0) break;
      }
    }
  }
}


}  // namespace tavro
