#include <windows.h>
#include <timeapi.h>

#include "platform/clock.h"

namespace tavro {

void UsePreciseTimers() {
  // Windows ends sleeps and timers on its 15.6 ms tick by default, which would make the 5 ms poll
  // tick and the 10 ms fan-out wait three times as long. One millisecond for the life of the
  // process; the system drops the request when the process ends.
  static const bool requested = ::timeBeginPeriod(1) == TIMERR_NOERROR;
  (void)requested;
}

}  // namespace tavro
