// tavro.exe: the bridge on Windows, with its window; with --headless it runs without one,
// printing every relayed change as one line.

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/instance_lock.h"
#include "platform/settings_path.h"
#include "platform/wide_text_win32.h"
#include "station/command_line.h"
#include "win32/headless.h"
#include "win32/window_app.h"

namespace {

constexpr int kExitUsage = 2;

// The arguments as Windows received them, in UTF-8, without the program name.
std::vector<std::string> Arguments() {
  std::vector<std::string> args;
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return args;
  for (int i = 1; i < count; ++i) args.push_back(tavro::win32::Narrow(wide[i]));
  ::LocalFree(wide);
  return args;
}

}  // namespace

int main() {
  using namespace tavro;
  // Lines end in LF alone and text passes as UTF-8 bytes, as on Linux, so a pipe reads the same
  // lines from both.
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
  ::SetConsoleOutputCP(CP_UTF8);

  const std::string programName = "tavro";
  const CommandLine options = ParseCommandLine(Arguments());
  if (!options.error.empty()) {
    std::fprintf(stderr, "%s: %s\n%s", programName.c_str(), options.error.c_str(), UsageText(programName).c_str());
    return kExitUsage;
  }
  if (options.help) {
    std::fputs(UsageText(programName).c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::fputs(VersionText().c_str(), stdout);
    return 0;
  }
  if (options.demo) {
    std::fprintf(stderr, "%s: the demo needs pseudo-terminals, which Windows does not have\n", programName.c_str());
    return kExitUsage;
  }

  UsePreciseTimers();
  const std::string executable = RunningExecutablePath();
  const std::string settings =
      options.settingsPath.empty() ? SettingsPathFor(executable) : AbsoluteSettingsPath(options.settingsPath);

  // One copy per program and settings file: a second start on the same file ends here, silently
  // and successfully, so two copies never overwrite each other's settings.
  InstanceLock lock;
  if (lock.Acquire(InstanceLock::Identity(executable, CanonicalSettingsPath(settings))) ==
      InstanceLock::Result::HeldElsewhere) {
    return 0;
  }

  if (!options.headless) return win32::RunWindow(settings, executable, options.rigctl);
  return win32::RunHeadless(settings, options.rigctl);
}
