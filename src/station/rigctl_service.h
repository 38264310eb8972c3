#pragma once
// The rig-control server as the program runs it: section `Rigctl` loaded once when the bridge
// starts (the command line may override it for the run), the server started when it is in use,
// and the section saved when the bridge closes. A port that cannot be bound is reported once and
// the bridge runs on without the server. The sockets are the front end's: it lends a listener
// factory, and without one the server never runs.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "loggers/rigctl_link.h"
#include "loggers/rigctl_settings.h"
#include "panel/remote_panel.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "riglink/link_seams.h"
#include "riglink/rig_link_state.h"
#include "station/rigctl_listener.h"

namespace tavro {

class CForm1Dlg;

// A client's set goes through the remote panel, which tunes there and asks the rig link for it
// as its own tuning does, so the poll cycle's panel step relays it.
class PanelRequests final : public IRigctlLink {
 public:
  PanelRequests(RigLinkState& state, CMyProjectDlg& panel) : m_state(state), m_panel(panel) {}
  std::string CurrentFrequencyText() const override;
  std::string CurrentMode() const override;
  void RequestFrequency10Hz(std::int64_t freq10Hz) override;
  void RequestMode(const std::string& name) override;

 private:
  RigLinkState& m_state;
  CMyProjectDlg& m_panel;
};

class RigctlService {
 public:
  // `page`, `panel` and `messages` must outlive the service.
  RigctlService(CForm1Dlg& page, CMyProjectDlg& panel, IMessageBox& messages, RigctlListenerFactory listen);
  ~RigctlService();
  RigctlService(const RigctlService&) = delete;
  RigctlService& operator=(const RigctlService&) = delete;

  // Loads section `Rigctl` and, when it (or `override`) says so, starts listening.
  void Start(const IProfile& profile, const std::optional<RigctlSettings>& override);
  // Stops the server and writes back the section as loaded (an override is not kept).
  void Stop(IProfile& profile);

  // The port listened on, 0 when the server does not run.
  std::uint16_t Port() const;
  IRigctlListener* Server() { return m_server.get(); }

 private:
  CForm1Dlg& m_page;
  IMessageBox& m_messages;
  PanelRequests m_link;
  RigctlListenerFactory m_listen;
  RigctlSettings m_saved;
  bool m_loaded = false;
  std::unique_ptr<IRigctlListener> m_server;
};

}  // namespace tavro
