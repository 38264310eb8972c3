#include "qt/jog_dial_widget.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <utility>

#include "panel/remote_panel.h"
#include "qt/accessible_factory.h"
#include "qt/jog_dial_accessible.h"

namespace tavro {

namespace {

QColor Rgb(unsigned rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

}  // namespace

JogDialWidget::JogDialWidget(CMyProjectDlg& panel, QWidget* parent) : QWidget(parent), m_panel(panel) {
  // Every pixel is painted each time: nothing to erase first. Qt's backing store is the
  // off-screen buffer, so the knob never flickers.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  InstallAccessibleFactory();
}

void JogDialWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  SyncGeometry();
}

// A widget resized while hidden hears of it only when shown; the model must never lag behind.
void JogDialWidget::SyncGeometry() { m_panel.Dial().SetClientRect({0, 0, width(), height()}); }

void JogDialWidget::paintEvent(QPaintEvent*) {
  SyncGeometry();
  const DialGeometry g = m_panel.Dial().Geometry();
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Button));
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Rgb(DialColours::kPen), DialColours::kPenWidth));
  painter.setBrush(Rgb(DialColours::kKnob));
  painter.drawEllipse(QRect(g.cx - g.radius, g.cy - g.radius, 2 * g.radius, 2 * g.radius));
  painter.drawEllipse(QRect(g.cx - g.centreRadius, g.cy - g.centreRadius, 2 * g.centreRadius, 2 * g.centreRadius));
  painter.setBrush(Rgb(DialColours::kMark));
  constexpr int m = DialGeometry::kMarkRadius;
  painter.drawEllipse(QRect(g.markX - m, g.markY - m, 2 * m, 2 * m));
}

bool JogDialWidget::InsideMainWindow(const QPointF& local) const {
  const QPoint global = mapToGlobal(local.toPoint());
  return window()->frameGeometry().contains(global);
}

void JogDialWidget::mousePressEvent(QMouseEvent* event) {
  SyncGeometry();
  const QPoint p = event->position().toPoint();
  CJogDialCtrl& dial = m_panel.Dial();
  if (event->button() == Qt::LeftButton) {
    // While the button is down Qt sends every move and the release here, wherever the pointer is.
    if (dial.OnLeftButtonDown(p.x(), p.y()) == DialPress::DragStarted) setFocus(Qt::MouseFocusReason);
  } else if (event->button() == Qt::RightButton) {
    dial.OnRightButtonDown(p.x(), p.y());
  }
  event->accept();
}

void JogDialWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPointF p = event->position();
  const bool inside = InsideMainWindow(p);
  if (m_panel.Dial().OnMouseMove(p.toPoint().x(), p.toPoint().y(), inside)) repaint();
  // A Down/Up repeat started in the centre belongs to the panel, which ends it outside the window.
  m_panel.OnPointerMoved(inside);
  event->accept();
}

void JogDialWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) m_panel.Dial().OnLeftButtonUp();
  m_panel.EndRepeat();
  event->accept();
}

void JogDialWidget::wheelEvent(QWheelEvent* event) {
  m_panel.OnWheel(event->angleDelta().y(), window()->isActiveWindow());
  event->accept();
}

namespace {

constexpr std::pair<int, TuningKey> kTuningKeys[] = {
    {Qt::Key_Up, TuningKey::Up},         {Qt::Key_Down, TuningKey::Down},
    {Qt::Key_Left, TuningKey::Left},     {Qt::Key_Right, TuningKey::Right},
    {Qt::Key_PageUp, TuningKey::PageUp}, {Qt::Key_PageDown, TuningKey::PageDown}};

}  // namespace

void JogDialWidget::keyPressEvent(QKeyEvent* event) {
  for (const auto& [qtKey, key] : kTuningKeys) {
    if (event->key() == qtKey) {
      m_panel.OnTuningKey(key, event->isAutoRepeat());
      event->accept();
      return;
    }
  }
  QWidget::keyPressEvent(event);
}

void JogDialWidget::keyReleaseEvent(QKeyEvent* event) {
  // The keyboard's own repeat sends a release before each repeated press: only the last counts.
  if (!event->isAutoRepeat()) {
    for (const auto& [qtKey, key] : kTuningKeys)
      if (event->key() == qtKey) m_panel.OnTuningKeyReleased(key);
  }
  QWidget::keyReleaseEvent(event);
}

void JogDialWidget::focusOutEvent(QFocusEvent* event) {
  // A page key held as the focus went: its release comes to another widget.
  m_panel.OnTuningKeyReleased(TuningKey::PageUp);
  QWidget::focusOutEvent(event);
}

void JogDialWidget::AnnounceFrequency() {
  QAccessibleValueChangeEvent changed(this, DisplayedMHz(m_panel));
  QAccessible::updateAccessibility(&changed);
}

}  // namespace tavro
