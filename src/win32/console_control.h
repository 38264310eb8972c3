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

// tavro.exe is a window program, so Windows opens no console for it. A run that prints (the
// headless run, the help, the port list, an error on the command line) calls this before it
// writes: where its output goes nowhere yet (no pipe, no file), it attaches to the console of
// the program that started it (the command prompt), so the lines appear there and Ctrl-C reaches
// it. Output already redirected is left as it is. `endsOnCtrlC`: the run must end on the caller's
// Ctrl-C even when it has no console to attach to (Wine started from a shell). Only the first call
// acts.
void UseParentConsoleForOutput(bool endsOnCtrlC = false);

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
