#include "qt/notice_lines_view.h"

#include <QAccessible>
#include <QLabel>

#include "resources/template102.h"
#include "resources/template103.h"
#include "qt/accessible_factory.h"
#include "qt/dialog_units.h"
#include "qt/edge_line.h"

namespace tavro {

namespace {

QRect Pixels(const QWidget& page, DialogRect du) {
  return DialogRectToPixels(page.font(), QRect(du.x, du.y, du.width, du.height));
}

// The warning colour of the rig rows' notices.
const QColor kWarning(0xb0, 0x00, 0x00);

QLabel* MakeLabel(QWidget& page, int id, const QRect& place) {
  auto* label = new QLabel(&page);
  label->setObjectName(QString::number(id));
  label->setAutoFillBackground(true);
  // Asked for before Qt first builds the label's accessible object, which then reads as an alert.
  label->setProperty(kAlertProperty, true);
  label->setGeometry(place);
  label->hide();
  return label;
}

}  // namespace

void RaiseAlert(QLabel& label) {
  QAccessibleEvent alert(&label, QAccessible::Alert);
  QAccessible::updateAccessibility(&alert);
}

NoticeLinesView::NoticeLinesView(QWidget& rigPage, QWidget& panelPage, WindowNoticeLines& lines, Alerter alert)
    : m_rigPage(rigPage), m_panelPage(panelPage), m_lines(lines), m_alert(alert ? std::move(alert) : RaiseAlert) {
  m_hamlog = MakeLabel(rigPage, template102::kHamlogNoticeId, Pixels(rigPage, template102::kHamlogNoticeRectDu));
  m_panel = MakeLabel(panelPage, template103::kRangeNoticeId, Pixels(panelPage, template103::kRangeNoticeRectDu));
  m_lines.SetListeners([this](NoticePlace where, const HealthLine& line) { Show(where, line); },
                       [this](NoticePlace where, const std::string& text) { Announce(where, text); });
  connect(&m_clock, &QTimer::timeout, this, [this] { m_lines.Refresh(); });
  m_clock.start(1000);
}

NoticeLinesView::~NoticeLinesView() { m_lines.SetListeners({}, {}); }

void NoticeLinesView::Show(NoticePlace where, const HealthLine& line) {
  QLabel* label = Label(where);
  QWidget& page = where == NoticePlace::kHamlog ? m_rigPage : m_panelPage;
  const QRect place = where == NoticePlace::kHamlog ? Pixels(page, template102::kHamlogNoticeRectDu)
                                                    : Pixels(page, template103::kRangeNoticeRectDu);
  const QString text = QString::fromStdString(line.text);
  ShowEdgeLine(*label, text, place, Qt::AlignLeft);
  QPalette palette = page.palette();
  if (line.warning) palette.setColor(QPalette::WindowText, kWarning);
  label->setPalette(palette);
  // The whole text however much of it fits (the text names HAMLOG or the panel itself).
  label->setAccessibleName(text);
  label->setVisible(!text.isEmpty());
  // Above the group box, whose edge it sits on.
  label->raise();
}

void NoticeLinesView::Announce(NoticePlace where, const std::string&) {
  QLabel* label = Label(where);
  if (label->isHidden()) return;
  // Handed the line that says it just before: a reader speaks an alert as it appears.
  m_alert(*label);
}

}  // namespace tavro
