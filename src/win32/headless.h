#pragma once
// The bridge without a window on Windows: the station on the Win32 event loop, every fan-out a
// line on standard output, messages, notices and the status report on standard error, until Ctrl-C
// or the console closes.

#include "station/command_line_run.h"

namespace tavro::win32 {

int RunHeadless(const StationRun& run);

}  // namespace tavro::win32
