// tavro.exe: the bridge on Windows, with its window; with --headless it runs without one,
// printing every relayed change as one line.

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/settings_path.h"
#include "platform/wide_text_win32.h"
#include "station/command_line_run.h"
#include "win32/console_control.h"
#include "win32/headless.h"
#include "win32/window_app.h"

namespace {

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

  // A window program has nowhere to write until it attaches to the prompt that started it; only
  // the runs that print do.
  const auto write = [](std::FILE* stream, std::string_view text) {
    win32::UseParentConsoleForOutput();
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
  };
  return RunCommandLine(
      Arguments(),
      FrontEndPieces{
          .executablePath = RunningExecutablePath(),
          .runWindow =
              [](const StationRun& run) { return win32::RunWindow(run.settingsPath, run.executablePath, run.rigctl); },
          .runHeadless =
              [](const StationRun& run) {
                win32::UseParentConsoleForOutput(/*endsOnCtrlC=*/true);
                return win32::RunHeadless(run);
              },
          .out = [write](std::string_view text) { write(stdout, text); },
          .err = [write](std::string_view text) { write(stderr, text); },
      });
}
