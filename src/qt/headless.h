#pragma once
// The bridge without a window: the station on a Qt event loop, with the same 5 ms timer the
// window uses. Every fan-out becomes one line on standard output; messages that would open a
// message box go to standard error.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "panel/remote_panel.h"
#include "loggers/rigctl_settings.h"
#include "platform/message_box.h"
#include "platform/profile_file.h"
#include "riglink/rig_page.h"
#include "station/command_line_run.h"
#include "station/headless_lines.h"
#include "station/rigctl_service.h"
#include "station/station.h"

namespace tavro {

class QtTimerService;
class QtReadableWatch;

class HeadlessBridge {
 public:
  using LineSink = HeadlessLines::LineSink;

  // Needs a Q(Core)Application on this thread. `messages` must outlive the bridge. `lines` gets
  // one fan-out line at a time; left empty, lines go to standard output, flushed at once.
  // `rigctl` overrides section Rigctl of the settings for this run.
  HeadlessBridge(const std::string& settingsPath, IMessageBox& messages, LineSink lines = {},
                 std::optional<RigctlSettings> rigctl = std::nullopt);
  // Stops the bridge if Stop was not called.
  ~HeadlessBridge();
  HeadlessBridge(const HeadlessBridge&) = delete;
  HeadlessBridge& operator=(const HeadlessBridge&) = delete;

  // Where the word about a lost or returning port goes, and the status lines when asked for:
  // standard error unless set before Start.
  void SetNoticeSink(LineSink sink) { m_notices = std::move(sink); }
  // Prints every rig's link health once a second through the notice sink; before Start.
  void ReportStatus(bool on) { m_reportStatus = on; }

  // Loads the settings, opens the port of every rig in use and starts the poll timer; the ticks
  // run once the event loop does.
  void Start();
  // As closing the window: the cycle stops, every port closes and the settings are saved in one
  // write. Safe to call twice.
  void Stop();

  CForm1Dlg& Page() { return m_station->RigPage(); }
  // The remote panel's logic without its widgets: it answers the poll cycle and follows the rigs.
  CMyProjectDlg& Panel() { return m_station->Panel(); }
  // Valid between Start and Stop.
  RigctlService* Rigctl() { return m_station->Started() && !m_station->Stopped() ? &m_station->Rigctl() : nullptr; }
  ProfileFile& Profile() { return m_station->Profile(); }
  Station& Core() { return *m_station; }

 private:
  LineSink m_relays;
  std::unique_ptr<QtTimerService> m_timers;
  std::unique_ptr<QtReadableWatch> m_readable;
  std::unique_ptr<Station> m_station;
  LineSink m_notices;
  bool m_reportStatus = false;
  // Made at Start, when the sinks are settled.
  std::unique_ptr<HeadlessLines> m_lines;
};

// Runs the bridge on a QCoreApplication until SIGINT or SIGTERM (the handlers must have been
// installed with TerminationSignals::Install) and returns the exit status.
int RunHeadlessBridge(const StationRun& run);

}  // namespace tavro
