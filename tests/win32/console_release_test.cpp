// Whether the window lets go of its console: only a console the program has to itself (as when
// it was started from Explorer) goes; one shared with whatever started it stays. Each case runs
// this test program again as a child in the console arrangement it needs, and the child says by
// its exit code what became of its console.

#include "win32/console_control.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace tavro::win32 {
namespace {

constexpr const wchar_t* kRoleVariable = L"TAVRO_CONSOLE_TEST_ROLE";

// The child's exit code.
constexpr DWORD kReleased = 1;     // ReleaseOwnConsole said it released the console
constexpr DWORD kConsoleLeft = 2;  // the process is still on a console afterwards
constexpr DWORD kWritesLost = 4;   // a write to standard output after the release failed
constexpr DWORD kNoChild = 0x100;

DWORD ConsoleProcesses() {
  DWORD processes[4] = {};
  return ::GetConsoleProcessList(processes, 4);
}

// This program again, with `role` to play and `flags` for its console; its exit code.
DWORD RunChild(const wchar_t* role, DWORD flags) {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(path) + L"\"";
  ::SetEnvironmentVariableW(kRoleVariable, role);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  const BOOL started =
      ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup, &process);
  ::SetEnvironmentVariableW(kRoleVariable, nullptr);
  if (!started) return kNoChild;
  DWORD code = kNoChild;
  if (::WaitForSingleObject(process.hProcess, 30'000) == WAIT_OBJECT_0) ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return code;
}

// The children's side, before any test runs: "release" lets go of its console if it may and
// reports; "beside" keeps its own console and starts a "release" child on it. The Windows test
// script also runs a "release" child under a terminal, where Wine's console must stay.
const bool kRanAsChild = [] {
  wchar_t role[16] = {};
  if (::GetEnvironmentVariableW(kRoleVariable, role, 16) == 0) return false;
  if (std::wstring(role) == L"beside") ::ExitProcess(RunChild(L"release", 0));
  DWORD code = ReleaseOwnConsole() ? kReleased : 0;
  if (ConsoleProcesses() > 0) code |= kConsoleLeft;
  if (code & kReleased) {
    if (std::fputs("after the release\n", stdout) < 0 || std::fflush(stdout) != 0) code |= kWritesLost;
  }
  ::ExitProcess(code);
}();

TEST(ReleaseOwnConsole, OnlyAConsoleOfItsOwnIsLetGo) {
  ASSERT_FALSE(kRanAsChild);
  const struct {
    const char* what;
    const wchar_t* role;
    DWORD flags;
    DWORD expected;
  } cases[] = {
      {"a console opened for the program alone, as from Explorer", L"release", CREATE_NEW_CONSOLE, kReleased},
      {"the console of the program that started it", L"beside", CREATE_NEW_CONSOLE, kConsoleLeft},
      {"no console at all", L"release", DETACHED_PROCESS, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(RunChild(c.role, c.flags), c.expected) << c.what;
}

}  // namespace
}  // namespace tavro::win32
