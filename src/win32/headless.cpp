/*
 * Builds a station on an event loop, runs it on the calling thread until the loop is told to quit,
 * then stops the line output. The loop is declared first and so destroyed last, because the
 * timers, the watches and the listener keep references to it.
 */
#include "win32/headless.h"

#include <memory>

#include "platform/message_box.h"
#include "station/headless_lines.h"
#include "station/station.h"
#include "win32/console_control.h"
#include "win32/event_loop.h"
#include "win32/rigctl_server.h"

namespace tavro::win32 {

int RunHeadless(const StationRun& run) {
  EventLoop loop;
  TimerService timers(loop);
  ReadableWatch readable(loop);
  StderrMessageBox messages;
  StationBindings bindings{messages, timers};
  // The poll timer sleeps while an ICOM read rig is quiet; its first byte wakes the loop.
  bindings.readable = &readable;
  // Each call makes a separate watch, since one ReadableWatch follows a single handle.
  bindings.makeWatch = [&loop] { return std::make_unique<ReadableWatch>(loop); };
  bindings.listen = [&loop](rigctl::SessionLinks links) -> std::unique_ptr<IRigctlListener> {
    return std::make_unique<RigctlServer>(loop, links);
  };
  Station station(run.settingsPath, std::move(bindings), run.rigctl);
  HeadlessLines lines(station, timers, {}, run.status);
  ConsoleControl console(loop);
  lines.Start();
  loop.Run();
  lines.Stop();
  console.Closed();
  return 0;
}

}  // namespace tavro::win32
