#pragma once
// The bridge as every front end runs it: the settings file, the rig-control page with its ports
// and poll cycle, the remote panel, its memories and scan, the HAMLOG and KMWpc link and the
// network rig-control service, wired to each other, loaded and saved in one fixed order.
//
// A front end lends the services of its event loop and its platform (timers, the readable watch,
// message boxes, the rig-control sockets, the window's title) and adds its views on the parts
// this object owns; it keeps no load or save order of its own.
//
//   construction  reads the settings file and loads the panel's section, so views made next show
//                 the loaded panel, its steps, its mode buttons and the memories;
//   Start         loads the page's sections, opens the ports of the rigs in use and starts the
//                 poll timer, then starts the rig-control server when section Rigctl says so and
//                 opens the CAT ports in use;
//   Stop          closes the CAT ports, stops the server, quiets the page and closes its ports, ends the panel's repeats
//                 and the scan, and saves every section in one write of the file. A front end that
//                 saves sections of its own (the window's placement) opens an update around Stop
//                 and its own saves, and the file is still written once.

#include <memory>
#include <optional>
#include <string>

#include "loggers/paced_hamlog_link.h"
#include "loggers/rigctl_settings.h"
#include "memories/memory_panel.h"
#include "memories/scan_panel.h"
#include "panel/remote_panel.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/message_bus.h"
#include "platform/profile_file.h"
#include "platform/readable_watch.h"
#include "platform/timers.h"
#include "riglink/link_seams.h"
#include "riglink/poll_cycle.h"
#include "riglink/rig_page.h"
#include "station/cat_port_service.h"
#include "station/rigctl_listener.h"
#include "station/rigctl_service.h"

namespace tavro {

// What a front end lends the station. Everything it points at must outlive the station.
struct StationBindings {
  IMessageBox& messages;
  ITimerService& timers;
  // Lets the poll timer sleep while an ICOM read rig is quiet; null keeps it polling that rig.
  IReadableWatch* readable = nullptr;
  // Where the poll cycle puts the main window's title; null: there is no window.
  ITitleSink* title = nullptr;
  // The modifiers held at a memory button's click; null: none are ever held.
  const IKeyState* keys = nullptr;
  // Makes the rig-control server's listener on the front end's loop; empty: no network rig
  // control in this front end.
  RigctlListenerFactory listen = {};
  // Makes a watch of the loop's own for each CAT port's line; empty: the lines are looked at on a
  // short timer.
  ReadableWatchFactory makeWatch = {};

  // Left empty outside tests: the real clock, the local message bus, the serial port slots and
  // the real dialects.
  IClock* clock = nullptr;
  std::unique_ptr<IMessageBus> bus = {};
  // Off (tests only): the logger exchanges run when the test calls Hamlog().RunJobs(), on its
  // own thread, instead of on the link's worker.
  bool loggerWorker = true;
  PortsFactory makePorts = {};
  DialectsFactory makeDialects = {};
  CatLineOpener openCatLine = {};
};

class Station {
 public:
  // `rigctl` overrides section Rigctl of the settings for this run (it is not saved).
  Station(const std::string& settingsPath, StationBindings bindings,
          std::optional<RigctlSettings> rigctl = std::nullopt);
  // Stops the station if it was started and not stopped.
  ~Station();
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;

  // Once; a second call does nothing.
  void Start();
  // Safe to call twice, and before Start (then nothing is saved: nothing was loaded into the page).
  void Stop();

  // Called with every fan-out once the station has started; set it before Start.
  void SetFanOutListener(PollCycle::FanOutListener listener) { m_fanOutListener = std::move(listener); }

  ProfileFile& Profile() { return m_profile; }
  CForm1Dlg& RigPage() { return m_page; }
  CMyProjectDlg& Panel() { return m_panel; }
  CMemoryPanel& Memories() { return m_memories; }
  PacedHamlogLink& Hamlog() { return m_hamlog; }
  RigctlService& Rigctl() { return m_rigctl; }
  CatPortService& CatPorts() { return m_catPorts; }
  bool Started() const { return m_started; }
  bool Stopped() const { return m_stopped; }

 private:
  class NoTitle final : public ITitleSink {
   public:
    void ShowModeAndFrequency(const std::string&, const std::string&) override {}
  };
  class NoKeysHeld final : public IKeyState {
   public:
    KeyModifiers Modifiers() const override { return {}; }
  };

  NoTitle m_noTitle;
  NoKeysHeld m_noKeys;
  ProfileFile m_profile;
  CMyProjectDlg m_panel;
  // Attached to the panel as its scan and as the keeper of its memory and scan controls before
  // the panel's section is loaded, so that section lands in the one copy the memories show.
  CMemoryPanel m_memories;
  std::unique_ptr<IMessageBus> m_bus;
  PacedHamlogLink m_hamlog;
  CForm1Dlg m_page;
  RigctlService m_rigctl;
  CatPortService m_catPorts;
  std::optional<RigctlSettings> m_rigctlOverride;
  PollCycle::FanOutListener m_fanOutListener;
  bool m_started = false;
  bool m_stopped = false;
};

}  // namespace tavro
