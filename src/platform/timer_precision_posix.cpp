#include <sys/prctl.h>

#include "platform/clock.h"

namespace tavro {

void UsePreciseTimers() {
  // Linux lets a sleep end up to 50 us late by default, to batch wake-ups; one nanosecond is the
  // least it takes. Failing leaves the default, which only costs those microseconds.
  (void)::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

}  // namespace tavro
