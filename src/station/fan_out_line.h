#pragma once
// The run without a window prints every fan-out as one line, whichever front end runs it.

#include <chrono>
#include <string>
#include <string_view>

namespace tavro {

// "Rig1", "Rig2", "Rig3", "HAMLOG" or "panel" for a winning source index; "?" for anything else.
std::string_view SourceName(int winner);

// One fan-out as a line (no line end): local time with milliseconds, the winning source, the mode
// and the frequency text, each empty one shown as "-". "2026-12-15T22:10:03.512 Rig1 USB 14.074000"
std::string FormatFanOutLine(std::chrono::system_clock::time_point when, int winner, std::string_view mode,
                             std::string_view freq);

// Writes `line` and a line end to standard output and flushes it, so whoever watches the bridge
// (a pipe, a test) sees each change as it happens.
void WriteLineToStdout(const std::string& line);

}  // namespace tavro
