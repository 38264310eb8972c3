/*
 * Runs the network rig-control listener for the length of a bridge run. Start loads the settings
 * section, applies an override, checks port and password, and only then asks the lent factory for
 * a listener. Stop destroys that listener and writes the loaded section back. PanelRequests reads
 * frequency and mode from the shared rig link state, with the panel's display as the fallback for
 * frequency, and hands changes to the panel.
 */
#include "station/rigctl_service.h"

#include <cstdio>

#include "loggers/password_digest.h"
#include "protocols/number_text.h"
#include "resources/operator_texts.h"
#include "riglink/rig_page.h"

namespace tavro {

std::string PanelRequests::CurrentFrequencyText() const {
  // The panel's own slot wins while it holds a value; an empty one falls back to the text on
  // display.
  const std::string& carried = m_state.lastFreq[kSourcePanel];
  return carried.empty() ? m_panel.DisplayText() : carried;
}

std::string PanelRequests::CurrentMode() const {
  const std::string& carried = m_state.lastMode[kSourcePanel];
  return carried.empty() ? TrimText(m_state.currentMode) : carried;
}

void PanelRequests::RequestFrequency10Hz(std::int64_t freq10Hz) { m_panel.RequestFrequency(Freq10Hz{freq10Hz}); }

void PanelRequests::RequestMode(const std::string& name) { m_panel.RequestModeFromOutside(name); }

RigctlService::RigctlService(CForm1Dlg& page, CMyProjectDlg& panel, IMessageBox& messages,
                             RigctlListenerFactory listen)
    : m_page(page), m_messages(messages), m_link(page.State(), panel), m_listen(std::move(listen)) {}

RigctlService::~RigctlService() = default;

namespace {

std::string Endpoint(const std::string& address, std::uint16_t port) {
  // A colon occurs in IPv6 addresses but not in IPv4 ones, and the brackets keep it apart from the
  // port's: "::1" with port 4532 becomes "[::1]:4532".
  const bool ipv6 = address.find(':') != std::string::npos;
  return (ipv6 ? "[" + address + "]" : address) + ":" + std::to_string(port);
}

}  // namespace

void RigctlService::Start(const IProfile& profile, const std::optional<RigctlSettings>& override) {
  m_saved = LoadRigctlSettings(profile);
  // Set before the early returns, so Stop writes the section back even when no server was started.
  m_loaded = true;
  RigctlSettings settings = override ? *override : m_saved;
  if (!settings.use || !m_listen) return;
  // The command line names where to listen; what a client must know stays the section's.
  if (override) settings.password = m_saved.password;

  // The console keeps the documented English lines whatever the window's language.
  const auto refuse = [this](OperatorText key, const std::string& value) {
    OperatorMessage message;
    message.window = Format(key, {value});
    message.console = Format(Language::English, key, {value});
    m_messages.ShowMessage(message, "TAVRO", MessageIcon::Warning);
  };
  if (settings.refusedPort) {
    refuse(OperatorText::kRigctlBadPort, *settings.refusedPort);
    return;
  }
  // Without a password only a loopback address is accepted. An override's password was replaced by
  // the section's above, so it does not count here.
  if (settings.password.empty() && !IsLoopbackAddress(settings.address)) {
    refuse(OperatorText::kRigctlNoPassword, Endpoint(settings.address, settings.port));
    return;
  }

  const std::string digest = settings.password.empty() ? std::string() : rigctl::PasswordDigest(settings.password);
  m_server = m_listen(rigctl::SessionLinks{m_readback, m_page.Rows(), digest});
  if (!m_server) return;
  std::string error;
  if (!m_server->Listen(settings.address, settings.port, error)) {
    m_server.reset();
    const std::string endpoint = Endpoint(settings.address, settings.port);
    OperatorMessage message;
    message.window = Format(OperatorText::kRigctlCannotListen, {endpoint, error});
    message.console = "rigctl: cannot listen on " + endpoint + ": " + error + "\nThe bridge runs on without network rig control.";
    m_messages.ShowMessage(message, "TAVRO", MessageIcon::Warning);
    return;
  }
  // The port is asked of the listener because a configured 0 takes any free one.
  const std::string endpoint = Endpoint(settings.address, m_server->Port());
  std::fprintf(stderr, "tavro: rigctl server on %s; try: rigctl -m 2 -r %s f\n", endpoint.c_str(),
               endpoint.c_str());
  std::fflush(stderr);
}

void RigctlService::Stop(IProfile& profile) {
  m_server.reset();
  // The override went into a separate copy, so a one-run address is not stored; clearing the flag
  // afterwards makes a second Stop save nothing.
  if (m_loaded) SaveRigctlSettings(profile, m_saved);
  m_loaded = false;
}

std::uint16_t RigctlService::Port() const { return m_server ? m_server->Port() : 0; }

}  // namespace tavro
