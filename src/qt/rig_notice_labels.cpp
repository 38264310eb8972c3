#include "qt/rig_notice_labels.h"

#include <QLabel>

#include "resources/template102.h"
#include "riglink/rig_notices.h"
#include "qt/dialog_units.h"

namespace tavro {

namespace {

// Right of the group's caption, on its top edge, in dialog units of the page's template.
constexpr DialogRect kRect = template102::kRigNoticeRectDu;
constexpr int kLeftDu = kRect.x;
constexpr int kTopDu = kRect.y;
constexpr int kWidthDu = kRect.width;
constexpr int kHeightDu = kRect.height;

}  // namespace

RigNoticeLabels::RigNoticeLabels(QWidget& page, const RigNotices& notices) : m_notices(notices) {
  for (int rig = 0; rig < kRigCount; ++rig) {
    auto* label = new QLabel(&page);
    const int top = kTopDu + template102::kRowShiftDu[static_cast<std::size_t>(rig)];
    label->setGeometry(DialogRectToPixels(page.font(), QRect(kLeftDu, top, kWidthDu, kHeightDu)));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setStyleSheet("color: #b00000");
    label->setObjectName(QStringLiteral("RigNotice%1").arg(rig + 1));
    label->hide();
    m_labels[static_cast<std::size_t>(rig)] = label;
  }
}

void RigNoticeLabels::Refresh(int rig) {
  if (rig < 0 || rig >= kRigCount) return;
  QLabel* label = m_labels[static_cast<std::size_t>(rig)];
  const QString text = QString::fromStdString(m_notices.RowText(rig));
  label->setText(text);
  label->setToolTip(text);
  label->setAccessibleName(text);
  label->setVisible(!text.isEmpty());
  // Above the group box, whose edge it sits on.
  label->raise();
}

}  // namespace tavro
