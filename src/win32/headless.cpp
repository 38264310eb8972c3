#include "win32/headless.h"

#include <chrono>
#include <memory>

#include "platform/message_box.h"
#include "station/fan_out_line.h"
#include "station/station.h"
#include "win32/console_control.h"
#include "win32/event_loop.h"
#include "win32/rigctl_server.h"

namespace tavro::win32 {

int RunHeadless(const std::string& settingsPath, const std::optional<RigctlSettings>& rigctl) {
  EventLoop loop;
  TimerService timers(loop);
  StderrMessageBox messages;
  StationBindings bindings{messages, timers};
  // Windows cannot tell a plain event loop that a COM port has input, so the poll timer keeps
  // ticking while an ICOM rig is quiet instead of sleeping on a readable watch.
  bindings.readable = nullptr;
  bindings.listen = [&loop](rigctl::SessionLinks links) -> std::unique_ptr<IRigctlListener> {
    return std::make_unique<RigctlServer>(loop, links);
  };
  Station station(settingsPath, std::move(bindings), rigctl);
  station.SetFanOutListener([](int winner, const std::string& freq, const std::string& mode) {
    WriteLineToStdout(FormatFanOutLine(std::chrono::system_clock::now(), winner, mode, freq));
  });
  ConsoleControl console(loop);
  station.Start();
  loop.Run();
  station.Stop();
  console.Closed();
  return 0;
}

}  // namespace tavro::win32
