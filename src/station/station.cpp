/*
 * Ties the rig page, panel, memories, logger link and network services into one object with one
 * life. The constructor wires them and loads the panel's settings, Start brings up the page before
 * the two services that are built on it, and Stop takes them down in the reverse order and saves.
 * Two flags make Start and Stop each take effect once.
 */
#include "station/station.h"

#include <utility>

#include "panel/panel_settings.h"

namespace tavro {

// Members are initialised in the order the class declares them, so the panel exists before the
// memories that refer to it, and the bus before the link that uses it.
Station::Station(const std::string& settingsPath, StationBindings bindings, std::optional<RigctlSettings> rigctl)
    : m_profile(settingsPath, &bindings.messages),
      m_panel(bindings.timers),
      m_memories(m_panel, bindings.timers, bindings.keys ? *bindings.keys : m_noKeys),
      m_bus(bindings.bus ? std::move(bindings.bus) : MakeMessageBus(PacedLoggerBusOptions())),
      m_hamlog(*m_bus, RealClock(), PacedHamlogLink::Options{.worker = bindings.loggerWorker}),
      m_page(RigPageServices{bindings.messages, bindings.clock ? *bindings.clock : RealClock(), bindings.timers,
                             m_panel, m_hamlog, bindings.title ? *bindings.title : m_noTitle,
                             std::move(bindings.makePorts), std::move(bindings.makeDialects), bindings.readable}),
      m_rigctl(m_page, m_panel, bindings.messages, std::move(bindings.listen)),
      m_catPorts(m_page, m_panel, bindings.messages, bindings.timers, std::move(bindings.makeWatch),
                 std::move(bindings.openCatLine)),
      m_rigctlOverride(std::move(rigctl)) {
  m_panel.AttachLink(&m_page.State());
  m_hamlog.Attach(&m_page.Hamlog());
  m_hamlog.SetLogOption([this] { return m_panel.LogSsbAsLsbUsb(); });
  LoadPanelSettings(m_panel, m_profile);
}

Station::~Station() {
  Stop();
  // The page is declared after the link and so destroyed before it; the link has to let go of the
  // page's group first.
  m_hamlog.Attach(nullptr);
}

void Station::Start() {
  if (m_started) return;
  m_started = true;
  // The page opens its ports here: a port that fails shows its message over whatever window the
  // front end has made by now.
  m_page.Initialize(m_profile);
  // Without a poll cycle there is nothing to listen to, and the front end's listener stays unused.
  if (PollCycle* poll = m_page.Poll()) {
    poll->SetFanOutListener([this](int winner, const std::string& freq, const std::string& mode) {
      m_catPorts.Relayed();
      if (m_fanOutListener) m_fanOutListener(winner, freq, mode);
    });
  }
  m_rigctl.Start(m_profile, m_rigctlOverride);
  m_catPorts.Start(m_profile);
}

void Station::Stop() {
  if (!m_started || m_stopped) return;
  m_stopped = true;
  ProfileUpdate update(m_profile);
  // The server and the CAT ports ask the page for its state, so they go first.
  m_catPorts.Stop(m_profile);
  m_rigctl.Stop(m_profile);
  m_page.Destroy(m_profile);
  m_panel.Destroy();
  m_memories.Destroy();
  SavePanelSettings(m_panel, m_profile);
}

}  // namespace tavro
