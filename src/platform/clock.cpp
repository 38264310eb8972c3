/*
 * Carries the real clock on steady_clock, which does not jump when the system's time of day is
 * set.
 */
#include "platform/clock.h"

#include <thread>

namespace tavro {

SystemClock::TimePoint SystemClock::Now() const { return std::chrono::steady_clock::now(); }

void SystemClock::Sleep(std::chrono::milliseconds duration) {
  if (duration.count() > 0) std::this_thread::sleep_for(duration);
}

IClock& RealClock() {
  static SystemClock clock;
  return clock;
}

}  // namespace tavro
