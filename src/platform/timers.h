#pragma once
// Numbered periodic timers, as the pages request them (153 is the poll tick, 150..152 and 154
// belong to the panel). The application backs this with Qt timers on the event loop; tests use a
// fake that fires on demand.

#include <chrono>
#include <functional>

namespace tavro {

class ITimerService {
 public:
  using Handler = std::function<void(int timerId)>;
  virtual ~ITimerService() = default;
  // Starts timer `timerId`, replacing one of the same number that runs already. The handler runs
  // on the thread that owns the event loop, every `period`, never overlapping itself.
  virtual void SetTimer(int timerId, std::chrono::milliseconds period, Handler handler) = 0;
  // Stops timer `timerId`; stopping a timer that does not run does nothing.
  virtual void KillTimer(int timerId) = 0;
  virtual bool IsRunning(int timerId) const = 0;
};

}  // namespace tavro
