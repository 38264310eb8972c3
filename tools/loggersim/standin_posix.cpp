#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>

#include "standin.h"

namespace tavro::loggersim {
namespace {

volatile std::sig_atomic_t g_stopSignal = 0;
extern "C" void OnStopSignal(int) { g_stopSignal = 1; }

constexpr std::chrono::milliseconds kServeSlice{50};
constexpr int kInputSliceMs = 50;

}  // namespace

int RunStandIn(const std::string& programName, const std::string& className, CopyDataProc proc,
               const StandInOptions& options, const std::function<void(const std::string& line)>& onLine) {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
  ::signal(SIGPIPE, SIG_IGN);

  std::string why;
  std::unique_ptr<IOfferedWindow> window = OfferWindow(className, std::move(proc), {}, &why);
  if (!window) {
    std::fprintf(stderr, "%s: cannot offer a window of class %s: %s\n", programName.c_str(), className.c_str(),
                 why.c_str());
    return 1;
  }
  window->SetVisible(!options.hidden);
  PrintLine("window " + className);

  // A hung program still has its window, but nothing behind it ever takes a message.
  std::atomic<bool> stop{false};
  std::thread server;
  if (!options.hang) {
    server = std::thread([&] {
      while (!stop) window->Serve(kServeSlice);
    });
  }

  std::string pending;
  bool open = true;
  while (open && !g_stopSignal) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    // A timeout gives 0 and an interrupting signal -1; both lead back to the loop condition, where
    // g_stopSignal is looked at.
    if (::poll(&p, 1, kInputSliceMs) <= 0) continue;
    char buffer[512];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(n));
    // One read may hold several lines or part of one: of "freq 7\nmo" the first line is handled
    // and "mo" waits in pending.
    for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
      std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line == "quit") {
        open = false;
        break;
      }
      // The operator hides the program's window, or shows it again.
      if (line == "hide" || line == "show") {
        window->SetVisible(line == "show");
        PrintLine(line == "show" ? "shown" : "hidden");
        continue;
      }
      if (!line.empty()) onLine(line);
    }
  }
  // The server thread uses window and stop by reference, so it is joined before the window goes;
  // with hang it was never started.
  stop = true;
  if (server.joinable()) server.join();
  window.reset();
  return 0;
}

}  // namespace tavro::loggersim
