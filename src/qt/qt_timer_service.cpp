#include "qt/qt_timer_service.h"

#include <QTimer>

namespace tavro {

QtTimerService::QtTimerService(QObject* parent) : QObject(parent) {}

QtTimerService::~QtTimerService() {
  for (auto& [id, slot] : m_slots) slot.timer->stop();
}

void QtTimerService::SetTimer(int timerId, std::chrono::milliseconds period, Handler handler) {
  Slot& slot = m_slots[timerId];
  if (!slot.timer) {
    // Timers are kept once made and only stopped, so a handler may stop or restart its own
    // timer while Qt is still inside that timer's signal.
    slot.timer = new QTimer(this);
    slot.timer->setTimerType(Qt::PreciseTimer);
    connect(slot.timer, &QTimer::timeout, this, [this, timerId] { Fire(timerId); });
  }
  slot.handler = std::move(handler);
  slot.timer->start(static_cast<int>(period.count()));
}

void QtTimerService::KillTimer(int timerId) {
  auto it = m_slots.find(timerId);
  if (it != m_slots.end()) it->second.timer->stop();
}

bool QtTimerService::IsRunning(int timerId) const {
  auto it = m_slots.find(timerId);
  return it != m_slots.end() && it->second.timer->isActive();
}

void QtTimerService::Fire(int timerId) {
  auto it = m_slots.find(timerId);
  if (it == m_slots.end() || !it->second.timer->isActive()) return;
  // A handler that opens a message box runs a nested event loop; its own timer must not enter it
  // again meanwhile.
  if (it->second.inHandler) return;
  Handler handler = it->second.handler;  // the handler may replace itself
  it->second.inHandler = true;
  handler(timerId);
  it->second.inHandler = false;  // map nodes stay put: slots are never erased
}

}  // namespace tavro
