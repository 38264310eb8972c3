#include "win32/console_control.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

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

bool UnderWine() {
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Wine started from a Unix terminal puts the program alone on a console that stands for that
// terminal, so the count cannot tell it from a console opened for the program. It has no title,
// where one opened for the program is titled with the program's path.
bool IsWineTerminal() {
  if (!UnderWine()) return false;
  wchar_t title[MAX_PATH] = {};
  ::GetConsoleTitleW(title, MAX_PATH);
  return title[0] == L'\0';
}

}  // namespace

bool ReleaseOwnConsole() {
  DWORD processes[2] = {};
  // 0: no console at all; more than one: the console of whoever started the program.
  if (::GetConsoleProcessList(processes, 2) != 1 || IsWineTerminal()) return false;
  if (!::FreeConsole()) return false;
  // The standard handles now name nothing, and a handle opened later (a COM port) may come to
  // carry the same number: a stray write must go nowhere rather than to it.
  std::fflush(stdout);
  std::fflush(stderr);
  (void)std::freopen("NUL", "r", stdin);
  (void)std::freopen("NUL", "wb", stdout);
  (void)std::freopen("NUL", "wb", stderr);
  return true;
}

namespace {

bool GoesSomewhere(DWORD which) {
  const HANDLE handle = ::GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// Points a C stream at the console, keeping LF line ends and UTF-8 bytes as the other system writes.
void ToConsole(std::FILE* stream, DWORD which) {
  if (GoesSomewhere(which) && _fileno(stream) >= 0) return;
  if (std::freopen("CONOUT$", "wb", stream) == nullptr) return;
  ::_setmode(::_fileno(stream), _O_BINARY);
}

}  // namespace

void UseParentConsoleForOutput(bool endsOnCtrlC) {
  static bool done = false;
  if (done) return;
  done = true;
  // Attached already (Wine's stand-in for its terminal), or the parent has a console to share.
  bool attached = ::GetConsoleWindow() != nullptr || ::AttachConsole(ATTACH_PARENT_PROCESS);
  if (!attached && endsOnCtrlC && UnderWine()) {
    // Wine started from a shell hands a window program that shell's output but none of its Ctrl-C
    // (nor kill -INT) unless the program has a console; without a display none shows. Windows
    // itself would open a console window, so there a run without one ends as its caller ends it.
    attached = ::AllocConsole() != FALSE;
  }
  if (GoesSomewhere(STD_OUTPUT_HANDLE) && GoesSomewhere(STD_ERROR_HANDLE) && _fileno(stdout) >= 0 &&
      _fileno(stderr) >= 0)
    return;
  if (!attached) return;
  ::SetConsoleOutputCP(CP_UTF8);
  ToConsole(stdout, STD_OUTPUT_HANDLE);
  ToConsole(stderr, STD_ERROR_HANDLE);
}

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
