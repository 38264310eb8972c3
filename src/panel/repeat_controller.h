#pragma once
// The Down/Up repeat of the remote panel: a press steps once at once and then once per interval
// on timer 151 (Down) or 150 (Up), until a button release or, unless the operator lets it follow
// outside, the pointer leaving the main window. The poll cycle reads which way it runs.

#include <chrono>
#include <functional>

#include "panel/panel_types.h"
#include "platform/timers.h"

namespace tavro {

inline constexpr int kUpRepeatTimerId = 150;
inline constexpr int kDownRepeatTimerId = 151;

class RepeatController {
 public:
  // `tick` makes one step: +1 up, -1 down.
  RepeatController(ITimerService& timers, std::function<void(int direction)> tick)
      : m_timers(timers), m_tick(std::move(tick)) {}
  RepeatController(const RepeatController&) = delete;
  RepeatController& operator=(const RepeatController&) = delete;

  // Left is Down, right is Up: one step at once, then one per `interval`.
  void Start(MouseButton button, std::chrono::milliseconds interval);
  // Both repeats end and their timers stop, whether one ran or not. True when a press was held.
  bool End();
  // Stops both timers and clears the directions; the press, if any, still counts as held.
  void StopTimers();
  // Timer handler: a tick of whichever repeat `timerId` belongs to.
  void OnTimer(int timerId);

  bool Up() const { return m_up; }
  bool Down() const { return m_down; }
  // A Down/Up press holds the mouse.
  bool Active() const { return m_active; }

 private:
  ITimerService& m_timers;
  std::function<void(int)> m_tick;
  bool m_up = false;
  bool m_down = false;
  bool m_active = false;
};

}  // namespace tavro
