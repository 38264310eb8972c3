/*
 * Keeps one label per rig, created hidden by the constructor; Refresh then fetches that rig's
 * current text from the notices and shows the label only while there is some.
 */
#include "qt/rig_notice_labels.h"

#include <QLabel>

#include "resources/operator_texts.h"
#include "resources/template102.h"
#include "riglink/rig_notices.h"
#include "qt/dialog_units.h"
#include "qt/edge_line.h"

namespace tavro {

namespace {

// One template rectangle serves every row: the row's shift is added in dialog units, before the
// conversion, so the result scales with the page's font.
QRect Place(const QWidget& page, int rig) {
  DialogRect du = template102::kRigNoticeRectDu;
  du.y += template102::kRowShiftDu[static_cast<std::size_t>(rig)];
  return DialogRectToPixels(page.font(), QRect(du.x, du.y, du.width, du.height));
}

}  // namespace

RigNoticeLabels::RigNoticeLabels(QWidget& page, const RigNotices& notices) : m_page(page), m_notices(notices) {
  for (int rig = 0; rig < kRigCount; ++rig) {
    auto* label = new QLabel(&page);
    label->setGeometry(Place(page, rig));
    label->setAutoFillBackground(true);
    label->setStyleSheet("color: #b00000");
    // Names count from 1, indices from 0: rig 0 is RigNotice1.
    label->setObjectName(QStringLiteral("RigNotice%1").arg(rig + 1));
    label->hide();
    m_labels[static_cast<std::size_t>(rig)] = label;
  }
}

void RigNoticeLabels::Refresh(int rig) {
  if (rig < 0 || rig >= kRigCount) return;
  QLabel* label = m_labels[static_cast<std::size_t>(rig)];
  const QString text = QString::fromStdString(m_notices.RowText(rig));
  // The place is worked out again on each call, so it follows a page font changed since
  // construction.
  ShowEdgeLine(*label, text, Place(m_page, rig), Qt::AlignLeft);
  // Read as the rig's own, with the whole text however much of it fits.
  label->setAccessibleName(text.isEmpty() ? QString() : QString::fromStdString(RowName(rig)) + ' ' + text);
  label->setVisible(!text.isEmpty());
  // Above the group box, whose edge it sits on.
  label->raise();
}

}  // namespace tavro
