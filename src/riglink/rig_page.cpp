#include "riglink/rig_page.h"

#include <string_view>

#include "protocols/number_text.h"
#include "riglink/serial_port.h"

namespace tavro {

namespace {

std::string Trim(std::string_view text) { return TrimText(text); }

// A selector given an index it does not hold ends up with no selection.
int Selection(int index, int choices) { return index >= 0 && index < choices ? index : -1; }

// The filter number is kept only within 0..3.
int FilterRule(int value) { return value >= 0 && value <= 3 ? value : 0; }

bool GetBool(const IProfile& p, std::string_view section, std::string_view key, bool def) {
  return p.GetInt(section, key, def ? 1 : 0) != 0;
}

std::string RigSection(int rig) { return "Rig" + std::to_string(rig + 1); }
std::string Numbered(std::string_view key, int rig) { return std::string(key) + std::to_string(rig + 1); }

}  // namespace

CForm1Dlg::CForm1Dlg(RigPageServices services)
    : m_services(std::move(services)), m_env(m_rows, m_state, m_services.panel) {}

CForm1Dlg::~CForm1Dlg() {
  // Without Destroy the ports still close (the slots close themselves), but the timer must not
  // outlive the cycle it calls.
  m_state.pageBusy = true;
  m_poll.reset();
  m_dialects.reset();
  m_ports.reset();
}

void CForm1Dlg::Initialize(IProfile& profile) {
  m_ports = m_services.makePorts ? m_services.makePorts(m_rows, profile)
                                 : std::make_unique<PortSlots>(m_rows, m_services.messages, &profile);
  m_dialects = m_services.makeDialects ? m_services.makeDialects(*m_ports, m_services.clock, m_env)
                                       : std::make_unique<RigDialects>(*m_ports, m_services.clock, m_env);
  m_poll = std::make_unique<PollCycle>(PollCycleLinks{m_rows, m_hamlog, m_state, *m_ports, *m_dialects,
                                                      m_services.hamlog, m_services.panel, m_services.title,
                                                      m_services.clock, m_services.timers,
                                                      m_services.readable});
  m_destroyed = false;

  Load(profile);
  m_state.pageBusy = true;
  for (int r = 0; r < kRigCount; ++r) {
    LoadRig(profile, r);
    ApplyRigUse(r, Row(r), *m_ports, [this](int rig) { UpdatePollTimer(rig); });
    UpdateRowEnabling(r);
  }
  LoadExtIf(profile);
  m_state.pageBusy = false;
  MakeReadExclusive();
  NotifyChanged();
}

void CForm1Dlg::Load(const IProfile& p) {
  m_hamlog.use = GetBool(p, "Hamlog", "Use", false);
  m_hamlog.read = GetBool(p, "Hamlog", "Read", false);
  m_hamlog.modeOff = GetBool(p, "Hamlog", "ModeOff", false);
  m_hamlog.folder = p.GetString("Hamlog", "Folder", Trim(m_hamlog.folder));
  m_hamlog.kmwpc = GetBool(p, "KMWpc", "Use", false);
  m_extIf.dualCivUse = GetBool(p, "DualCIV", "Use", false);
  m_filterNumber = FilterRule(p.GetInt("DualCIV", "FILnum", m_filterNumber));
  m_extIf.use = GetBool(p, "DualCIV", "VCOMUse", false);
  for (int r = 0; r < kRigCount; ++r) Row(r).offsetOn = GetBool(p, "Offset", Numbered("Use", r), false);
  for (int r = 0; r < kRigCount; ++r) Row(r).offsetMHz = Trim(p.GetString("Offset", Numbered("Val", r), "0"));
}

void CForm1Dlg::LoadRig(const IProfile& p, int rig) {
  const std::string section = RigSection(rig);
  RigRow& row = Row(rig);
  row.use = GetBool(p, section, "Use", false);
  row.read = GetBool(p, section, "Read", false);
  row.kind = Selection(p.GetInt(section, "Maker", kKindIcom), kKindChoices);
  row.com = Selection(p.GetInt(section, "Com", 0), kComChoices);
  row.speed = Selection(p.GetInt(section, "Bps", 2), kSpeedChoices);
  row.rigId = p.GetString(section, "RigID", "6E");
  row.pcId = p.GetString(section, "PcID", "50");
  row.digits = p.GetString(section, "Fketa", "9");
  row.dtrRts = GetBool(p, section, "DtrRts", true);
  row.trxSend = GetBool(p, section, "TRXsend", true);
}

void CForm1Dlg::LoadExtIf(const IProfile& p) {
  m_extIf.extId = p.GetString("Ext_IF", "ExtID", "E0");
  m_extIf.com = Selection(p.GetInt("Ext_IF", "Com", 20), kComChoices);
  m_extIf.crossCable = false;  // with the cross-cable switch off the external port never opens
  m_extIf.use = GetBool(p, "Ext_IF", "Use", false);
}

void CForm1Dlg::Save(IProfile& p) {
  p.WriteInt("Hamlog", "Use", m_hamlog.use ? 1 : 0);
  p.WriteInt("Hamlog", "Read", m_hamlog.read ? 1 : 0);
  p.WriteInt("Hamlog", "ModeOff", m_hamlog.modeOff ? 1 : 0);
  p.WriteString("Hamlog", "Folder", Trim(m_hamlog.folder));
  p.WriteInt("KMWpc", "Use", m_hamlog.kmwpc ? 1 : 0);
  p.WriteInt("DualCIV", "Use", m_extIf.dualCivUse ? 1 : 0);
  m_filterNumber = FilterRule(m_filterNumber);
  p.WriteInt("DualCIV", "FILnum", m_filterNumber);
  p.WriteInt("DualCIV", "VCOMUse", m_extIf.use ? 1 : 0);
  for (int r = 0; r < kRigCount; ++r) p.WriteInt("Offset", Numbered("Use", r), Row(r).offsetOn ? 1 : 0);
  for (int r = 0; r < kRigCount; ++r) p.WriteString("Offset", Numbered("Val", r), Row(r).offsetMHz);
  for (int r = 0; r < kRigCount; ++r) {
    const std::string section = RigSection(r);
    const RigRow& row = Row(r);
    p.WriteInt(section, "Use", row.use ? 1 : 0);
    p.WriteInt(section, "Read", row.read ? 1 : 0);
    p.WriteInt(section, "Maker", row.kind);
    p.WriteInt(section, "Com", row.com);
    p.WriteInt(section, "Bps", row.speed);
    p.WriteString(section, "RigID", Trim(row.rigId));
    p.WriteString(section, "PcID", Trim(row.pcId));
    p.WriteString(section, "Fketa", Trim(row.digits));
    p.WriteInt(section, "DtrRts", row.dtrRts ? 1 : 0);
    p.WriteInt(section, "TRXsend", row.trxSend ? 1 : 0);
  }
  p.WriteString("Ext_IF", "ExtID", m_extIf.extId);
  p.WriteInt("Ext_IF", "Com", m_extIf.com);
  p.WriteInt("Ext_IF", "Use", m_extIf.use ? 1 : 0);
}

void CForm1Dlg::Destroy(IProfile& profile) {
  if (m_destroyed) return;
  m_destroyed = true;
  m_state.pageBusy = true;
  if (m_poll) m_poll->StopTimer();
  if (m_ports)
    for (int slot = 0; slot < kSlotCount; ++slot) m_ports->ClosePort(slot);
  ProfileUpdate oneSave(profile);
  Save(profile);
}

void CForm1Dlg::OnUseClicked(int rig) {
  if (!m_ports) return;  // not initialised yet
  // Stops watching the port before it may close; the port change then re-evaluates the timer.
  m_poll->SettingsChanged();
  ApplyRigUse(rig, Row(rig), *m_ports, [this](int r) { UpdatePollTimer(r); });
  if (rig == 0 && !Row(rig).use) {
    // Rig 1 switched off forgets what it had, so it is brought up to date when it returns.
    m_state.lastMode[0].clear();
    m_state.lastFreq[0].clear();
  }
  UpdateRowEnabling(rig);
  NotifyChanged();
}

void CForm1Dlg::OnReadClicked(int rig) {
  if (!m_ports) return;
  m_dialects->ResetReceive(rig);
  if (m_ports->IsOpen(rig)) m_ports->PurgeAll(rig);
  if (Row(rig).read) {
    for (int r = 0; r < kRigCount; ++r)
      if (r != rig) Row(r).read = false;
  }
  // Another rig, or none, is read now: the cycle must look again at what to poll or watch.
  m_poll->SettingsChanged();
  NotifyChanged();
}

void CForm1Dlg::OnKindChanged(int rig) {
  UpdateRowEnabling(rig);
  OnSettingChanged();
  NotifyChanged();
}

void CForm1Dlg::OnSettingChanged() {
  if (m_poll) m_poll->SettingsChanged();
}

const RowEnabling& CForm1Dlg::UpdateRowEnabling(int rig) {
  const RigRow& row = Row(rig);
  RowEnabling& e = m_enabling.at(static_cast<std::size_t>(rig));
  const bool editable = !row.use;
  e.kind = e.com = e.speed = e.digits = e.dtrRts = editable;
  e.rigId = e.pcId = editable && row.kind == kKindIcom;
  e.read = e.trxSend = e.offsetOn = e.offsetMHz = true;
  return e;
}

void CForm1Dlg::OnTimer(int timerId) {
  if (m_poll) m_poll->OnTimer(timerId);
}

void CForm1Dlg::MakeReadExclusive() {
  bool taken = false;
  for (RigRow& row : m_rows) {
    if (row.read && taken) row.read = false;
    taken = taken || row.read;
  }
}

void CForm1Dlg::UpdatePollTimer(int rig) { m_poll->UpdatePollTimer(rig); }

void CForm1Dlg::NotifyChanged() {
  if (m_changed) m_changed();
}

}  // namespace tavro
