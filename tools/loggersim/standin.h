#pragma once
// What the stand-ins for the logging program and its companion share: a window offered on the
// local message bus, served on a thread of its own, and standard input read a line at a time on
// the main thread, until "quit", the end of input, SIGINT or SIGTERM (on Windows: Ctrl-C, Ctrl-Break
// or the console window closing).

#include <functional>
#include <string>
#include <string_view>

#include "platform/message_bus.h"

namespace tavro::loggersim {

struct StandInOptions {
  bool hidden = false;  // the window says it is not visible
  bool hang = false;    // the window never answers anything
};

// Writes one line to standard output and flushes it; safe from both threads.
void PrintLine(const std::string& line);

// Offers a window of `className` handled by `proc`, prints "window <className>" and runs until
// told to stop. `onLine` gets every input line but "quit" and, on POSIX, "hide" and "show", which
// hide and show the window and answer "hidden" and "shown". Returns the exit status.
int RunStandIn(const std::string& programName, const std::string& className, CopyDataProc proc,
               const StandInOptions& options, const std::function<void(const std::string& line)>& onLine);

// The text of copy-data bytes: up to the first zero byte, if any.
std::string TextOf(const CopyDataView& message);

// Prints a message the stand-in does not know: "message 0x<code> <n> bytes".
void PrintUnknown(const CopyDataView& message);

}  // namespace tavro::loggersim
