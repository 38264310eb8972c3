#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <cstdio>
#include <future>
#include <iostream>
#include <thread>

#include "standin.h"

namespace tavro::loggersim {
namespace {

constexpr std::chrono::milliseconds kServeSlice{50};

// Set by Ctrl-C, Ctrl-Break and the console window being closed, and by the end of input.
HANDLE g_stopEvent = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD) {
  ::SetEvent(g_stopEvent);
  return TRUE;
}

}  // namespace

int RunStandIn(const std::string& programName, const std::string& className, CopyDataProc proc,
               const StandInOptions& options, const std::function<void(const std::string& line)>& onLine) {
  // Lines end in LF alone, as on Linux, so one test reads both programs alike.
  ::_setmode(::_fileno(stdout), _O_BINARY);
  g_stopEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);

  // A window belongs to the thread that makes it and only that thread takes its messages, so the
  // window is made on the thread that serves it. A hung program keeps its window but that thread
  // never looks at its messages again.
  std::atomic<bool> stop{false};
  std::promise<std::string> opened;
  std::future<std::string> openedResult = opened.get_future();
  std::thread server([&] {
    std::string why;
    std::unique_ptr<IOfferedWindow> window = OfferWindow(className, std::move(proc), {}, &why);
    if (!window) {
      opened.set_value(why.empty() ? std::string("unknown error") : why);
      return;
    }
    window->SetVisible(!options.hidden);
    opened.set_value({});
    while (!stop) {
      if (options.hang) {
        ::Sleep(static_cast<DWORD>(kServeSlice.count()));
      } else {
        window->Serve(kServeSlice);
      }
    }
  });
  const std::string why = openedResult.get();
  if (!why.empty()) {
    server.join();
    std::fprintf(stderr, "%s: cannot offer a window of class %s: %s\n", programName.c_str(), className.c_str(),
                 why.c_str());
    return 1;
  }
  PrintLine("window " + className);

  // Standard input blocks; it is read on a thread of its own so that Ctrl-C ends the program at once.
  std::thread input([&] {
    std::string line;
    while (std::getline(std::cin, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line == "quit") break;
      if (!line.empty()) onLine(line);
    }
    ::SetEvent(g_stopEvent);
  });
  input.detach();

  ::WaitForSingleObject(g_stopEvent, INFINITE);
  stop = true;
  server.join();
  std::fflush(stdout);
  return 0;
}

}  // namespace tavro::loggersim
