#pragma once
// Ctrl-C, Ctrl-Break and closing the console window end the program the way its close box does:
// the event loop is asked to quit and the bridge stops and saves its settings. Windows ends a
// process whose console is closed once the handler returns, so the handler waits (a few seconds at
// most) until the program says its settings are saved.

namespace tavro::win32 {

class EventLoop;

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
