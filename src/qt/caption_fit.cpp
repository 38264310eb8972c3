/*
 * Measures how many pixels each visible direct child of a page lacks for its text, has
 * FittedWidths turn those shortfalls into new widths, and resizes the children that came up short.
 * Each resized child is then measured again, and a label or check box that is still too narrow has
 * its font condensed. Measuring reads the widget's current size, style and font, so one helper
 * serves before the resize, after it and after each font change.
 */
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

#include "resources/caption_fit.h"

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
  // Other kinds count as fitting, so FitTexts neither resizes nor condenses them.
  return 0;
}

}  // namespace

void FitTexts(QWidget& page) {
  std::vector<QWidget*> shown;
  for (QWidget* w : page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!w->isHidden()) shown.push_back(w);
  }
  std::vector<FitControl> controls;
  for (QWidget* widget : shown) {
    const QRect g = widget->geometry();
    const bool group = qobject_cast<QGroupBox*>(widget) != nullptr;
    controls.push_back({PixelRect{g.x(), g.y(), g.width(), g.height()}, group, group ? 0 : MissingWidth(*widget)});
  }
  const std::vector<int> widths = FittedWidths(controls, page.width());
  // `shown`, `controls` and `widths` share one index.
  for (std::size_t i = 0; i < shown.size(); ++i) {
    QWidget* widget = shown[i];
    if (controls[i].missingWidth <= 0) continue;
    widget->resize(widths[i], widget->height());
    int missing = MissingWidth(*widget);
    if (missing > 0 && !qobject_cast<QComboBox*>(widget)) {
      QFont font = widget->font();
      // Only labels and check boxes get this far, so the button cast cannot yield null.
      const int needed = QFontMetrics(font).horizontalAdvance(
          qobject_cast<QLabel*>(widget) ? qobject_cast<QLabel*>(widget)->text()
                                        : qobject_cast<QAbstractButton*>(widget)->text());
      // A caption needing 120 pixels and lacking 20 starts at 100 * 100 / 120 = 83 percent.
      const int stretch = std::max(50, 100 * (needed - missing) / std::max(1, needed));
      // Glyph widths need not shrink exactly in proportion, so the stretch drops a percent at a
      // time until the caption fits or 50 is reached.
      for (int s = stretch; s >= 50; --s) {
        font.setStretch(s);
        widget->setFont(font);
        if (MissingWidth(*widget) <= 0) break;
      }
    }
  }
}

}  // namespace tavro
