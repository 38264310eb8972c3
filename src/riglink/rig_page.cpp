#include "riglink/rig_page.h"

#include <string_view>
#include <vector>

#include "protocols/number_text.h"
#include "protocols/rig_kinds.h"
#include "riglink/network_ports.h"
#include "riglink/serial_port.h"

namespace tavro {

namespace {

// A selector given an index it does not hold ends up with no selection.
int KindRule(int index) { return IsKnownKind(index) ? index : -1; }
int ComRule(int index) { return index >= 0 && index < kComChoices ? index : -1; }
int SpeedRule(int index) { return index >= 0 && index < kSpeedChoices ? index : -1; }
// Faster than the poll tick gains nothing; slower than a minute is no longer following.
int NetPollRule(int ms) { return ms >= 5 && ms <= 60000 ? ms : kDefaultNetPollMs; }
// The filter number is kept only within 0..3, on load and again before saving.
int FilterRule(int value) { return value >= 0 && value <= 3 ? value : 0; }
// A data-mode value this program does not know reads as the default.
int DataModeRule(int value) { return value >= 0 && value < kIcomDataModeCount ? value : kIcomData1A06; }

std::string RigSection(int rig) { return "Rig" + std::to_string(rig + 1); }

}  // namespace

// Every key of the page's sections, in the order it is loaded and saved: one table drives both,
// so a key cannot be loaded under one name and saved under another.
struct CForm1Dlg::StoredKey {
  enum class Kind { Flag, Index, Text };
  using FlagRef = bool& (*)(CForm1Dlg&, int rig);
  using IndexRef = int& (*)(CForm1Dlg&, int rig);
  using TextRef = std::string& (*)(CForm1Dlg&, int rig);

  std::string_view section;  // empty: the rig's own section, "Rig1" .. "Rig3"
  std::string_view key;      // a key ending in '#' is one key per rig: "Use#" is Use1, Use2, Use3
  Kind kind = Kind::Flag;
  FlagRef flag = nullptr;
  IndexRef index = nullptr;
  TextRef text = nullptr;
  int defaultIndex = 0;              // flags: 0 or 1
  std::string_view defaultText;
  int (*rule)(int) = nullptr;        // an index outside its range becomes this on load
  bool ruleBeforeSave = false;       // ... and again before it is saved
  bool defaultIsCurrent = false;     // the default is what the state holds (a text trimmed)
  bool trimOnLoad = false;
  bool trimOnSave = false;

  std::string Section(int rig) const { return section.empty() ? RigSection(rig) : std::string(section); }
  bool PerRig() const { return !key.empty() && key.back() == '#'; }
  std::string Key(int rig) const {
    return PerRig() ? std::string(key.substr(0, key.size() - 1)) + std::to_string(rig + 1) : std::string(key);
  }

  static StoredKey Flag(std::string_view section, std::string_view key, FlagRef field, bool def) {
    StoredKey k;
    k.section = section;
    k.key = key;
    k.kind = Kind::Flag;
    k.flag = field;
    k.defaultIndex = def ? 1 : 0;
    return k;
  }
  static StoredKey Index(std::string_view section, std::string_view key, IndexRef field, int def,
                         int (*rule)(int)) {
    StoredKey k;
    k.section = section;
    k.key = key;
    k.kind = Kind::Index;
    k.index = field;
    k.defaultIndex = def;
    k.rule = rule;
    return k;
  }
  static StoredKey Text(std::string_view section, std::string_view key, TextRef field, std::string_view def,
                        bool trimOnLoad, bool trimOnSave) {
    StoredKey k;
    k.section = section;
    k.key = key;
    k.kind = Kind::Text;
    k.text = field;
    k.defaultText = def;
    k.trimOnLoad = trimOnLoad;
    k.trimOnSave = trimOnSave;
    return k;
  }

  // The default is what the state holds already (a text trimmed), not a fixed value.
  StoredKey DefaultIsCurrent() const {
    StoredKey k = *this;
    k.defaultIsCurrent = true;
    return k;
  }
  StoredKey RuleAlsoBeforeSave() const {
    StoredKey k = *this;
    k.ruleBeforeSave = true;
    return k;
  }

  // Sections Hamlog, KMWpc, DualCIV and Offset, loaded before the rigs.
  static const std::vector<StoredKey>& PageKeys() {
    static const std::vector<StoredKey> keys{
        Flag("Hamlog", "Use", [](CForm1Dlg& p, int) -> bool& { return p.m_hamlog.use; }, false),
        Flag("Hamlog", "Read", [](CForm1Dlg& p, int) -> bool& { return p.m_hamlog.read; }, false),
        Flag("Hamlog", "ModeOff", [](CForm1Dlg& p, int) -> bool& { return p.m_hamlog.modeOff; }, false),
        Text("Hamlog", "Folder", [](CForm1Dlg& p, int) -> std::string& { return p.m_hamlog.folder; }, "",
             false, true)
            .DefaultIsCurrent(),
        Flag("KMWpc", "Use", [](CForm1Dlg& p, int) -> bool& { return p.m_hamlog.kmwpc; }, false),
        Flag("DualCIV", "Use", [](CForm1Dlg& p, int) -> bool& { return p.m_extIf.dualCivUse; }, false),
        Index("DualCIV", "FILnum", [](CForm1Dlg& p, int) -> int& { return p.m_filterNumber; }, 0, FilterRule)
            .DefaultIsCurrent()
            .RuleAlsoBeforeSave(),
        // Superseded on load by Ext_IF Use, saved with what 1211 holds.
        Flag("DualCIV", "VCOMUse", [](CForm1Dlg& p, int) -> bool& { return p.m_extIf.use; }, false),
        Flag("Offset", "Use#", [](CForm1Dlg& p, int r) -> bool& { return p.Row(r).offsetOn; }, false),
        Text("Offset", "Val#", [](CForm1Dlg& p, int r) -> std::string& { return p.Row(r).offsetMHz; }, "0",
             true, false),
    };
    return keys;
  }

  // One rig's section.
  static const std::vector<StoredKey>& RigKeys() {
    static const std::vector<StoredKey> keys{
        Flag({}, "Use", [](CForm1Dlg& p, int r) -> bool& { return p.Row(r).use; }, false),
        Flag({}, "Read", [](CForm1Dlg& p, int r) -> bool& { return p.Row(r).read; }, false),
        Index({}, "Maker", [](CForm1Dlg& p, int r) -> int& { return p.Row(r).kind; }, kKindIcom, KindRule),
        Index({}, "Com", [](CForm1Dlg& p, int r) -> int& { return p.Row(r).com; }, 0, ComRule),
        Index({}, "Bps", [](CForm1Dlg& p, int r) -> int& { return p.Row(r).speed; }, 2, SpeedRule),
        Text({}, "RigID", [](CForm1Dlg& p, int r) -> std::string& { return p.Row(r).rigId; }, "6E", false, true),
        Text({}, "PcID", [](CForm1Dlg& p, int r) -> std::string& { return p.Row(r).pcId; }, "50", false, true),
        Text({}, "Fketa", [](CForm1Dlg& p, int r) -> std::string& { return p.Row(r).digits; }, "9", false, true),
        Flag({}, "DtrRts", [](CForm1Dlg& p, int r) -> bool& { return p.Row(r).dtrRts; }, true),
        Flag({}, "TRXsend", [](CForm1Dlg& p, int r) -> bool& { return p.Row(r).trxSend; }, true),
        Index({}, "DataMode", [](CForm1Dlg& p, int r) -> int& { return p.Row(r).dataMode; }, kIcomData1A06,
              DataModeRule),
        Index({}, "NetPollMs", [](CForm1Dlg& p, int r) -> int& { return p.Row(r).netPollMs; }, kDefaultNetPollMs,
              NetPollRule),
    };
    return keys;
  }

  static const std::vector<StoredKey>& ExtIfKeys() {
    static const std::vector<StoredKey> keys{
        Text("Ext_IF", "ExtID", [](CForm1Dlg& p, int) -> std::string& { return p.m_extIf.extId; }, "E0", false,
             false),
        Index("Ext_IF", "Com", [](CForm1Dlg& p, int) -> int& { return p.m_extIf.com; }, 20, ComRule),
        Flag("Ext_IF", "Use", [](CForm1Dlg& p, int) -> bool& { return p.m_extIf.use; }, false),
    };
    return keys;
  }
};

CForm1Dlg::CForm1Dlg(RigPageServices services)
    : m_services(std::move(services)),
      m_env(m_rows, m_state, m_services.panel, m_services.clock),
      m_pacer(m_services.timers, kPauseTimerId) {}

CForm1Dlg::~CForm1Dlg() {
  // Without Destroy the ports still close (the slots close themselves), but the timer must not
  // outlive the cycle it calls.
  m_state.pageBusy = true;
  m_health.reset();
  m_poll.reset();
  m_dialects.reset();
  m_ports.reset();
}

void CForm1Dlg::Initialize(IProfile& profile) {
  if (m_services.makePorts) {
    m_ports = m_services.makePorts(m_rows, profile);
  } else {
    m_ports = std::make_unique<RigPortsByTransport>(
        m_rows, std::make_unique<PortSlots>(m_rows, m_services.messages, &profile),
        std::make_unique<NetworkPorts>(m_rows, m_services.messages, &profile,
                                       SystemNetworkServices(m_services.clock)));
  }
  m_dialects = m_services.makeDialects ? m_services.makeDialects(*m_ports, m_pacer, m_env)
                                       : std::make_unique<RigDialects>(*m_ports, m_pacer, m_env);
  m_poll = std::make_unique<PollCycle>(PollCycleLinks{m_rows, m_hamlog, m_state, *m_ports, *m_dialects,
                                                      m_services.hamlog, m_services.panel, m_services.title,
                                                      m_services.clock, m_services.timers, m_pacer,
                                                      m_services.readable});
  // A lost port's device is closed under the cycle's feet, so it stops watching it first; a port
  // that returns is brought up to date by the cycle.
  m_health = std::make_unique<PortHealth>(
      PortHealthLinks{m_rows, *m_ports, m_services.timers, m_services.clock},
      PortHealth::Hooks{[this](int) {
                          m_poll->SettingsChanged();
                          NotifyChanged();
                        },
                        [this](int rig) {
                          m_poll->PortReturned(rig);
                          NotifyChanged();
                        }});
  m_destroyed = false;

  Load(profile);
  m_state.pageBusy = true;
  for (int r = 0; r < kRigCount; ++r) {
    LoadRig(profile, r);
    ApplyRigUse(r, Row(r), *m_ports, [this](int rig) { UpdatePollTimer(rig); });
    UpdateRowEnabling(r);
  }
  LoadExtIf(profile);
  m_health->Update();
  m_state.pageBusy = false;
  MakeReadExclusive();
  NotifyChanged();
}

void CForm1Dlg::LoadKeys(const IProfile& p, const StoredKey* keys, std::size_t count, int rig) {
  for (std::size_t i = 0; i < count; ++i) {
    const StoredKey& k = keys[i];
    const int first = k.PerRig() ? 0 : rig;
    const int last = k.PerRig() ? kRigCount - 1 : rig;
    for (int r = first; r <= last; ++r) {
      const std::string section = k.Section(r);
      const std::string key = k.Key(r);
      switch (k.kind) {
        case StoredKey::Kind::Flag:
          k.flag(*this, r) = p.GetInt(section, key, k.defaultIndex) != 0;
          break;
        case StoredKey::Kind::Index: {
          int& value = k.index(*this, r);
          const int def = k.defaultIsCurrent ? value : k.defaultIndex;
          value = p.GetInt(section, key, def);
          if (k.rule) value = k.rule(value);
          break;
        }
        case StoredKey::Kind::Text: {
          std::string& value = k.text(*this, r);
          const std::string def = k.defaultIsCurrent ? TrimText(value) : std::string(k.defaultText);
          value = p.GetString(section, key, def);
          if (k.trimOnLoad) value = TrimText(value);
          break;
        }
      }
    }
  }
}

void CForm1Dlg::SaveKeys(IProfile& p, const StoredKey* keys, std::size_t count, int rig) {
  for (std::size_t i = 0; i < count; ++i) {
    const StoredKey& k = keys[i];
    const int first = k.PerRig() ? 0 : rig;
    const int last = k.PerRig() ? kRigCount - 1 : rig;
    for (int r = first; r <= last; ++r) {
      const std::string section = k.Section(r);
      const std::string key = k.Key(r);
      switch (k.kind) {
        case StoredKey::Kind::Flag:
          p.WriteInt(section, key, k.flag(*this, r) ? 1 : 0);
          break;
        case StoredKey::Kind::Index: {
          int& value = k.index(*this, r);
          if (k.ruleBeforeSave && k.rule) value = k.rule(value);
          p.WriteInt(section, key, value);
          break;
        }
        case StoredKey::Kind::Text: {
          const std::string& value = k.text(*this, r);
          p.WriteString(section, key, k.trimOnSave ? TrimText(value) : value);
          break;
        }
      }
    }
  }
}

void CForm1Dlg::Load(const IProfile& p) {
  const auto& keys = StoredKey::PageKeys();
  LoadKeys(p, keys.data(), keys.size(), 0);
}

void CForm1Dlg::LoadRig(const IProfile& p, int rig) {
  const auto& keys = StoredKey::RigKeys();
  LoadKeys(p, keys.data(), keys.size(), rig);
}

void CForm1Dlg::LoadExtIf(const IProfile& p) {
  const auto& keys = StoredKey::ExtIfKeys();
  LoadKeys(p, keys.data(), keys.size(), 0);
  m_extIf.crossCable = false;  // with the cross-cable switch off the external port never opens
}

void CForm1Dlg::Save(IProfile& p) {
  const auto& page = StoredKey::PageKeys();
  SaveKeys(p, page.data(), page.size(), 0);
  const auto& rig = StoredKey::RigKeys();
  for (int r = 0; r < kRigCount; ++r) SaveKeys(p, rig.data(), rig.size(), r);
  const auto& ext = StoredKey::ExtIfKeys();
  SaveKeys(p, ext.data(), ext.size(), 0);
}

void CForm1Dlg::Destroy(IProfile& profile) {
  if (m_destroyed) return;
  m_destroyed = true;
  m_state.pageBusy = true;
  if (m_poll) m_poll->StopTimer();
  if (m_health) m_health->Stop();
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
  m_health->Update();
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

void CForm1Dlg::SetDataMode(int rig, int dataMode) {
  if (rig < 0 || rig >= kRigCount) return;
  Row(rig).dataMode = DataModeRule(dataMode);
  OnSettingChanged();
  NotifyChanged();
}

void CForm1Dlg::OnSettingChanged() {
  if (m_poll) m_poll->SettingsChanged();
}

const RowEnabling& CForm1Dlg::UpdateRowEnabling(int rig) {
  const RigRow& row = Row(rig);
  RowEnabling& e = m_enabling.at(static_cast<std::size_t>(rig));
  const RigKindTraits& kind = KindTraits(row.kind);
  // A rig in use keeps the settings its port was opened with, so an open port matches its row.
  const bool editable = !row.use;
  const bool serial = kind.transport == Transport::kSerial;
  e.kind = editable;
  // A network rig's COM name still picks its line of section Ports; speed and lines are the server's.
  e.com = editable;
  e.speed = e.dtrRts = editable && serial;
  e.digits = editable && kind.controls.digits;
  e.rigId = e.pcId = editable && kind.controls.addresses;
  e.trxSend = kind.controls.trxSend;
  e.read = e.offsetOn = e.offsetMHz = true;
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
