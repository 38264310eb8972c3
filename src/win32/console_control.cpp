#include "win32/console_control.h"

#include <windows.h>

#include "win32/event_loop.h"

namespace tavro::win32 {

namespace {

// Windows gives a closing console's handlers five seconds in all.
constexpr DWORD kCloseWaitMs = 4500;

EventLoop* g_loop = nullptr;
HANDLE g_closed = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (g_loop == nullptr) return FALSE;
  g_loop->Quit();
  // After these the process is ended as soon as the handler returns.
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    ::WaitForSingleObject(g_closed, kCloseWaitMs);
  }
  return TRUE;
}

}  // namespace

ConsoleControl::ConsoleControl(EventLoop& loop) {
  g_closed = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  g_loop = &loop;
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

ConsoleControl::~ConsoleControl() {
  Closed();
  ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
  g_loop = nullptr;
}

void ConsoleControl::Closed() { ::SetEvent(g_closed); }

}  // namespace tavro::win32
