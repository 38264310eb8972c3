#pragma once
// Time as the logic sees it. The poll cycle, the protocol waits and the repeat and scan timers
// all take their time from here, so tests can run them on a fake clock without waiting.

#include <chrono>

namespace tavro {

class IClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~IClock() = default;
  virtual TimePoint Now() const = 0;
  // Blocks the calling thread, as the protocol's fixed waits do on the real line.
  virtual void Sleep(std::chrono::milliseconds duration) = 0;
};

class SystemClock final : public IClock {
 public:
  TimePoint Now() const override;
  void Sleep(std::chrono::milliseconds duration) override;
};

// The process-wide real clock.
IClock& RealClock();

// Asks the OS to end this process's sleeps and timers as close to their time as it can: the
// fan-out wait and the 5 ms tick are what a relay's latency is made of, and the default slack
// adds to every one of them.
void UsePreciseTimers();

}  // namespace tavro
