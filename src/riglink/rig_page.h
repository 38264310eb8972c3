#pragma once
// Logic of the rig-control page: the three rig rows and the HAMLOG group as typed state, the rules
// of their check boxes, the port slots and the poll cycle it owns, and the page's settings.
//
// The view writes every edit of a text box or selector straight into the typed state, writes a
// clicked box's new check state into it and then calls the matching On...Clicked handler (for
// user actions only); other edits are followed by OnSettingChanged. When the logic changes state itself (a failed open clears `use`, the
// exclusive `read`, loading), it calls the change listener so the view can repaint.

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/timers.h"
#include "protocols/rig_dialects.h"
#include "protocols/rig_row.h"
#include "riglink/link_seams.h"
#include "riglink/poll_cycle.h"
#include "riglink/port_health.h"
#include "riglink/rig_link_state.h"
#include "riglink/rig_ports.h"

namespace tavro {

inline constexpr int kComChoices = 50;   // "COM1" .. "COM50"
inline constexpr int kSpeedChoices = 6;  // "4800bps" .. "115200bps"

// The external-port group and its neighbours: hidden, never opened, kept only so their settings
// survive a load and save.
struct ExtIfGroup {
  bool use = false;         // 1211 "使用する"
  bool crossCable = false;  // 1218, always cleared on load
  int com = 20;             // 1216 selector index (COM21), -1 for no selection
  std::string extId = "E0"; // 1217 "相手ID"
  bool dualCivUse = false;  // 1209, section DualCIV key Use
};

// Which controls of a rig row accept input.
struct RowEnabling {
  bool kind = true;
  bool com = true;
  bool speed = true;
  bool digits = true;
  bool dtrRts = true;
  bool rigId = true;
  bool pcId = true;
  bool read = true;
  bool trxSend = true;
  bool offsetOn = true;
  bool offsetMHz = true;
};

// How the page gets its port slots and dialects. Left empty, the real serial slots and dialects
// are built; tests put fake rigs behind them.
using PortsFactory =
    std::function<std::unique_ptr<IRigPorts>(std::array<RigRow, kRigCount>& rows, const IProfile& profile)>;
using DialectsFactory = std::function<std::unique_ptr<IRigDialects>(IRigPorts& ports, IPacer& pacer,
                                                                    const IRigEnvironment& env)>;

struct RigPageServices {
  IMessageBox& messages;
  IClock& clock;
  ITimerService& timers;
  IPanelLink& panel;
  IHamlogLink& hamlog;
  ITitleSink& title;
  PortsFactory makePorts;        // empty: PortSlots over serial devices
  DialectsFactory makeDialects;  // empty: RigDialects
  // Lets the poll timer sleep while an ICOM read rig is quiet; null keeps it polling that rig.
  IReadableWatch* readable = nullptr;
};

class CForm1Dlg {
 public:
  explicit CForm1Dlg(RigPageServices services);
  // Stops the poll timer and closes the ports if Destroy was not called.
  ~CForm1Dlg();
  CForm1Dlg(const CForm1Dlg&) = delete;
  CForm1Dlg& operator=(const CForm1Dlg&) = delete;

  // Loads the page's sections, opens the port of every rig in use and starts the poll timer.
  // `profile` also supplies the port map and must outlive the page.
  void Initialize(IProfile& profile);
  // Quiets the cycle, stops the timer, closes slots 0..3 and saves every key.
  void Destroy(IProfile& profile);

  // User actions; the view has already written the new state into the row.
  void OnUseClicked(int rig);
  void OnReadClicked(int rig);
  void OnKindChanged(int rig);
  // The data-mode setting of an ICOM rig (IcomDataMode), chosen from its kind selector's menu.
  // It takes effect with the next frame, in use or not.
  void SetDataMode(int rig, int dataMode);
  // Any other edit of the page's state (the HAMLOG group, offsets, texts): the poll cycle may
  // have to start polling, so it is woken.
  void OnSettingChanged();
  // Works out which of rig `rig`'s controls accept input, stores it and returns it.
  const RowEnabling& UpdateRowEnabling(int rig);
  const RowEnabling& Enabling(int rig) const { return m_enabling.at(static_cast<std::size_t>(rig)); }

  // Timer handler for the page's timers (only the poll tick is the page's own).
  void OnTimer(int timerId);

  // Called after the logic has changed its own state.
  void SetChangeListener(std::function<void()> listener) { m_changed = std::move(listener); }

  // Typed state of the controls, read and written by the view.
  RigRow& Row(int rig) { return m_rows.at(static_cast<std::size_t>(rig)); }
  const RigRow& Row(int rig) const { return m_rows.at(static_cast<std::size_t>(rig)); }
  std::array<RigRow, kRigCount>& Rows() { return m_rows; }
  HamlogGroup& Hamlog() { return m_hamlog; }
  const HamlogGroup& Hamlog() const { return m_hamlog; }
  ExtIfGroup& ExtIf() { return m_extIf; }
  const ExtIfGroup& ExtIf() const { return m_extIf; }
  int FilterNumber() const { return m_filterNumber; }
  // An offset box shows the window colour while its rig's offset applies, the light 3-D colour
  // otherwise.
  bool OffsetBoxActive(int rig) const { return Row(rig).offsetOn; }

  // Shared run-time state, reached by the panel and the logger links through the page.
  RigLinkState& State() { return m_state; }
  const RigLinkState& State() const { return m_state; }
  // Valid between Initialize and the page's end.
  IRigPorts* Ports() { return m_ports.get(); }
  IRigDialects* Dialects() { return m_dialects.get(); }
  PollCycle* Poll() { return m_poll.get(); }
  PortHealth* Health() { return m_health.get(); }
  const PortHealth* Health() const { return m_health.get(); }

 private:
  struct StoredKey;  // one key of the page's sections: where it lives and what it holds
  void LoadKeys(const IProfile& profile, const StoredKey* keys, std::size_t count, int rig);
  void SaveKeys(IProfile& profile, const StoredKey* keys, std::size_t count, int rig);
  void Load(const IProfile& profile);
  void LoadRig(const IProfile& profile, int rig);
  void LoadExtIf(const IProfile& profile);
  void Save(IProfile& profile);
  void MakeReadExclusive();
  void UpdatePollTimer(int rig);
  void NotifyChanged();

  RigPageServices m_services;
  std::array<RigRow, kRigCount> m_rows{};
  HamlogGroup m_hamlog;
  ExtIfGroup m_extIf;
  int m_filterNumber = 0;
  std::array<RowEnabling, kRigCount> m_enabling{};
  RigLinkState m_state;
  RigLinkEnvironment m_env;
  // The poll tick's pauses, the dialects' included, on a timer of the page's timer service.
  TimerPacer m_pacer;
  std::unique_ptr<IRigPorts> m_ports;
  std::unique_ptr<IRigDialects> m_dialects;
  std::unique_ptr<PollCycle> m_poll;
  std::unique_ptr<PortHealth> m_health;
  std::function<void()> m_changed;
  bool m_destroyed = false;
};

}  // namespace tavro
