/*
 * Turns a held press into steps: the first comes directly from Start, the later ones from a timer
 * per direction that calls back into OnTimer.
 */
#include "panel/repeat_controller.h"

#include <algorithm>

namespace tavro {

void RepeatController::Start(MouseButton button, std::chrono::milliseconds interval) {
  // A zero or negative interval becomes 1 ms.
  interval = std::max(interval, std::chrono::milliseconds{1});
  const auto handler = [this](int id) { OnTimer(id); };
  if (button == MouseButton::Left) {
    m_tick(-1);
    m_down = true;
    m_timers.SetTimer(kDownRepeatTimerId, interval, handler);
  } else {
    m_tick(+1);
    m_up = true;
    m_timers.SetTimer(kUpRepeatTimerId, interval, handler);
  }
  m_active = true;
}

bool RepeatController::End() {
  const bool wasActive = m_active;
  StopTimers();
  // Cleared here and not in StopTimers, so stopping the timers alone does not make a later End
  // report that nothing was held.
  m_active = false;
  return wasActive;
}

void RepeatController::StopTimers() {
  m_up = false;
  m_timers.KillTimer(kUpRepeatTimerId);
  m_down = false;
  m_timers.KillTimer(kDownRepeatTimerId);
}

void RepeatController::OnTimer(int timerId) {
  if (timerId == kUpRepeatTimerId) m_tick(+1);
  else if (timerId == kDownRepeatTimerId) m_tick(-1);
}

}  // namespace tavro
