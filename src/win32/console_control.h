#pragma once
// Ctrl-C, Ctrl-Break and closing the console window end the program the way its close box does:
// the event loop is asked to quit and the bridge stops and saves its settings. Windows ends a
// process whose console is closed once the handler returns, so the handler waits (a few seconds at
// most) until the program says its settings are saved.

namespace tavro::win32 {

class EventLoop;

// Lets go of the console when it is this process's alone (Windows opened one for the program
// because it was started from Explorer or a shortcut), so no console window stands beside the
// program's own; what the program writes afterwards is discarded. A console shared with whatever
// started the program (a command prompt, a shell, a script) stays, so messages still reach it.
// True when the console was released.
bool ReleaseOwnConsole();

class ConsoleControl {
 public:
  // Installs the handler for this process; one instance at a time.
  explicit ConsoleControl(EventLoop& loop);
  // Tells a waiting handler that the program has closed; then removes the handler.
  ~ConsoleControl();
  ConsoleControl(const ConsoleControl&) = delete;
  ConsoleControl& operator=(const ConsoleControl&) = delete;

  // Call once everything is saved.
  void Closed();
};

}  // namespace tavro::win32
