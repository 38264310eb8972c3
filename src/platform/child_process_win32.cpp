/*
 * Starts helper programs with CreateProcessW, watches and ends them, and finds them on disk.
 * StartChildProcess creates the child suspended, puts it in the shared job and only then lets it
 * run; its process handle passes to a Win32Child, which closes it. RunForOutput keeps its child to
 * itself and polls a pipe until it breaks or the deadline passes. Both join the arguments into one
 * command line through Quoted, since Windows hands a program a single string.
 */
#include <windows.h>

#include "platform/child_process.h"

#include <algorithm>
#include "platform/settings_path.h"
#include "platform/wide_text_win32.h"

namespace tavro {
namespace {

// TerminateProcess only sets the ending going, so a wait of at most this long follows it.
constexpr DWORD kEndBoundMs = 1000;

// Every child is put in one job that ends its processes when its last handle closes: the
// program holds that handle until it ends, however it ends.
HANDLE ChildJob() {
  // Made once, on first use, and never closed here, since closing it would end every child in the
  // job. A null result is kept too, so later starts fail the same way.
  static const HANDLE job = [] {
    // The null attributes make the handle one that children do not inherit; a child holding it
    // would keep the job open after this program ended.
    HANDLE j = ::CreateJobObjectW(nullptr, nullptr);
    if (j != nullptr) {
      JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
      limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
      ::SetInformationJobObject(j, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }
    return j;
  }();
  return job;
}

// One argument as CommandLineToArgvW reads it back.
std::wstring Quoted(const std::wstring& arg) {
  // An empty argument must still be quoted, or it would vanish from the line.
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  // Backslashes are special only in front of a quote, so a run of them is counted and held back
  // until the next character is known.
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // A quote after n backslashes gets 2n + 1 of them: one backslash and a quote become three
    // backslashes and a quote.
    if (c == L'"') out.append(backslashes * 2 + 1, L'\\');
    else out.append(backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, L'\\');
  out.push_back(L'"');
  return out;
}

// Owns the process handle, through which the exit status can still be read after the process has
// ended. It is null once Running has seen the end and closed it; m_ended then answers later calls.
class Win32Child final : public IChildProcess {
 public:
  explicit Win32Child(HANDLE process) : m_process(process) {}
  ~Win32Child() override {
    if (m_process == nullptr) return;
    // A console server has no window to be asked to close; it is ended outright.
    ::TerminateProcess(m_process, 1);
    ::WaitForSingleObject(m_process, kEndBoundMs);
    ::CloseHandle(m_process);
  }

  bool Running(std::string& ended) override {
    if (m_process == nullptr) {
      ended = m_ended;
      return false;
    }
    // A wait of 0 only asks. The exit code is read after it, because a process still running would
    // report STILL_ACTIVE (259) as its code.
    if (::WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT) return true;
    DWORD code = 0;
    ::GetExitCodeProcess(m_process, &code);
    m_ended = "ended with exit status " + std::to_string(code);
    ::CloseHandle(m_process);
    m_process = nullptr;
    ended = m_ended;
    return false;
  }

 private:
  HANDLE m_process;
  std::string m_ended;
};

bool IsFile(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

std::unique_ptr<IChildProcess> StartChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                                                 std::string& reason) {
  const std::wstring exe = win32::Widen(program);
  // The program comes first, as its own argv[0]. CreateProcessW may write into the line it is
  // given, so this must be a string of our own that can be changed.
  std::wstring line = Quoted(exe);
  for (const std::string& a : arguments) line += L" " + Quoted(win32::Widen(a));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // Suspended until it is in the job, so not even its first instant runs outside it.
  if (!::CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED | CREATE_NO_WINDOW,
                        nullptr, nullptr, &startup, &info)) {
    reason = program + ": " + win32::LastErrorText();
    return nullptr;
  }
  const HANDLE job = ChildJob();
  // A child outside the job could outlive this program, so it is ended while still suspended,
  // before it has run any of its code.
  if (job == nullptr || !::AssignProcessToJobObject(job, info.hProcess)) {
    reason = "cannot tie " + program + " to this program: " + win32::LastErrorText();
    ::TerminateProcess(info.hProcess, 1);
    ::CloseHandle(info.hThread);
    ::CloseHandle(info.hProcess);
    return nullptr;
  }
  ::ResumeThread(info.hThread);
  ::CloseHandle(info.hThread);
  return std::make_unique<Win32Child>(info.hProcess);
}

bool RunForOutput(const std::string& program, const std::vector<std::string>& arguments,
                  std::chrono::milliseconds bound, std::string& output, std::string& reason) {
  // TRUE makes both pipe ends inheritable; the child needs only the write end, so the flag is
  // taken off the read end below.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
    reason = win32::LastErrorText();
    return false;
  }
  ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  const std::wstring exe = win32::Widen(program);
  std::wstring line = Quoted(exe);
  for (const std::string& a : arguments) line += L" " + Quoted(win32::Widen(a));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = nullptr;
  startup.hStdInput = nullptr;
  PROCESS_INFORMATION info{};
  // Our own write end is closed straight after this call: while it stayed open, the pipe would not
  // break when the child ended, and the loop would run to the deadline.
  const BOOL started = ::CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                        nullptr, &startup, &info);
  ::CloseHandle(writeEnd);
  if (!started) {
    reason = program + ": " + win32::LastErrorText();
    ::CloseHandle(readEnd);
    return false;
  }
  ::CloseHandle(info.hThread);
  output.clear();
  const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(bound.count());
  bool ended = false;
  while (::GetTickCount64() < deadline) {
    DWORD available = 0;
    // Peeking comes first because ReadFile on an empty pipe would block, past the deadline if need
    // be.
    if (!::PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr)) {
      ended = true;  // the writer closed its end: everything is in
      break;
    }
    if (available == 0) {
      ::Sleep(1);
      continue;
    }
    char buffer[4096];
    DWORD got = 0;
    // Asks for no more than has arrived: 10000 waiting bytes are taken as 4096, 4096 and 1808 in
    // three rounds.
    if (!::ReadFile(readEnd, buffer, std::min<DWORD>(available, sizeof buffer), &got, nullptr)) {
      ended = true;
      break;
    }
    output.append(buffer, got);
  }
  ::CloseHandle(readEnd);
  if (!ended) ::TerminateProcess(info.hProcess, 1);
  ::WaitForSingleObject(info.hProcess, kEndBoundMs);
  ::CloseHandle(info.hProcess);
  // The exit status is not looked at: a program that ended in time counts as success whatever its
  // code.
  if (!ended) reason = program + " did not end within " + std::to_string(bound.count()) + " ms";
  return ended;
}

std::string FindProgram(const std::string& name) {
  const std::wstring file = win32::Widen(name + ".exe");
  const std::wstring self = win32::Widen(RunningExecutablePath());
  if (const auto slash = self.find_last_of(L"\\/"); slash != std::wstring::npos) {
    const std::wstring beside = self.substr(0, slash + 1) + file;
    if (IsFile(beside)) return win32::Narrow(beside);
  }
  wchar_t found[MAX_PATH];
  // n is the length without the terminator when the path fits, and the size needed when it does
  // not, so n >= MAX_PATH means `found` holds no usable path.
  const DWORD n = ::SearchPathW(nullptr, file.c_str(), nullptr, MAX_PATH, found, nullptr);
  if (n == 0 || n >= MAX_PATH) return {};
  return win32::Narrow(std::wstring(found, n));
}

}  // namespace tavro
