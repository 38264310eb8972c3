#include "riglink/poll_cycle.h"

#include <cmath>

#include "protocols/number_text.h"

namespace tavro {

namespace {

bool IsNews(const std::string& value, const std::string& last) { return !value.empty() && value != last; }

void TrimInPlace(std::string& text) { text = TrimText(text); }

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

void ToFullWidth(std::string& text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == ' ') {
      AppendUtf8(out, U'\u3000');
    } else if (c >= 0x21 && c <= 0x7E) {
      AppendUtf8(out, static_cast<char32_t>(0xFF01 + (c - 0x21)));
    } else {
      out += ch;
    }
  }
  text = std::move(out);
}

std::size_t ShiftJisWidth(std::string_view utf8) {
  std::size_t width = 0;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    std::size_t len = 1;
    char32_t cp = lead;
    if (lead >= 0xF0) {
      len = 4;
    } else if (lead >= 0xE0) {
      len = 3;
      cp = lead & 0x0F;
    } else if (lead >= 0xC0) {
      len = 2;
      cp = lead & 0x1F;
    }
    if (len == 2 || len == 3) {
      for (std::size_t k = 1; k < len && i + k < utf8.size(); ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    const bool single = cp < 0x80 || (cp >= 0xFF61 && cp <= 0xFF9F);  // ASCII, half-width kana
    width += single ? 1 : 2;
    i += len;
  }
  return width;
}

std::string FormatTitle(std::string_view mode, std::string_view freq) {
  std::string wideMode = TrimText(mode);
  std::string wideFreq = TrimText(freq);
  ToFullWidth(wideMode);
  ToFullWidth(wideFreq);
  constexpr std::size_t kModeField = 10;
  const std::size_t modeWidth = ShiftJisWidth(wideMode);
  std::string title(kBaseTitle);
  title += "  ";
  if (modeWidth < kModeField) title.append(kModeField - modeWidth, ' ');
  title += wideMode;
  title += "  ";
  title += wideFreq;
  return title;
}

double ReadDecimal(std::string_view text) {
  // A text that reads as infinity or NaN is no number a rig could be set to.
  const double value = ParseDecimal(text);
  return std::isfinite(value) ? value : 0.0;
}

// The sum of two decimal texts is printed to six decimals. Where it ends in exactly half of the
// sixth decimal (an offset typed to seven decimals), its binary value lies a hair above or below
// the half depending on the digits, so it would round either way; this lifts every such half up,
// as adding the texts by hand does. It is far below anything a six-decimal text can change.
constexpr double kHalfRoundsUpMHz = 0.00000001;

std::string AddOffset(std::string_view offsetMHz, std::string_view freq) {
  return FormatFixed(ReadDecimal(offsetMHz) + ReadDecimal(freq) + kHalfRoundsUpMHz, 6);
}

int TuneDirectionFor(int kind, const IPanelLink& panel) {
  if (kind != kKindYaesu2 && kind != kKindYaesu3) return 0;
  const auto sign = [](int v) { return v > 0 ? 1 : (v < 0 ? 2 : 0); };
  if (panel.Dragging()) return sign(panel.LastDragSteps());
  if (panel.UpRepeat()) return 1;
  if (panel.DownRepeat()) return 2;
  if (panel.ScanRunning()) return sign(panel.ScanDirection());
  return 0;
}

const RigRow& RigLinkEnvironment::Row(int slot) const {
  if (slot >= 0 && slot < kRigCount) return m_rows[static_cast<std::size_t>(slot)];
  return m_externalRow;
}

PollCycle::PollCycle(const PollCycleLinks& links) : m_l(links) {
  m_l.state.changeRequested = [this] { Wake(); };
}

PollCycle::~PollCycle() {
  StopTimer();
  m_l.state.changeRequested = nullptr;
}

void PollCycle::UpdatePollTimer(int rig) {
  bool anyInUse = m_l.hamlog.use;
  for (const RigRow& row : m_l.rows) anyInUse = anyInUse || row.use;
  RigLinkState& s = m_l.state;
  // A port was opened or closed: whatever was watched may be gone, and the new set of rigs may
  // have news at once, so the cycle starts awake and settles after its first tick.
  StopWatch();
  m_watchUseless = false;
  if (anyInUse) {
    if (m_awake) m_l.timers.KillTimer(kPollTimerId);
    s.pollTimerOn = true;
    StartTicking();
  } else {
    m_l.dialects.ResetReceive(rig);
    s.pollTimerOn = false;
    m_awake = false;
    m_l.timers.KillTimer(kPollTimerId);
  }
}

// Port return.
void PollCycle::PortReturned(int rig) {
  m_l.dialects.ResetReceive(rig);
  m_catchUp.Mark(rig, m_l.state);
  UpdatePollTimer(rig);
}

void PollCycle::OnTimer(int timerId) {
  if (timerId != kPollTimerId || m_l.state.pageBusy) return;
  PollTick();
  Settle();
}

void PollCycle::StopTimer() {
  StopWatch();
  if (m_l.state.pollTimerOn) {
    m_l.timers.KillTimer(kPollTimerId);
    m_l.state.pollTimerOn = false;
  }
  m_awake = false;
}

void PollCycle::Wake() {
  if (!m_l.state.pollTimerOn || m_awake) return;
  StopWatch();
  StartTicking();
}

void PollCycle::SettingsChanged() {
  m_watchUseless = false;
  Wake();
}

void PollCycle::StartTicking() {
  m_l.timers.SetTimer(kPollTimerId, kPollPeriod, [this](int id) { OnTimer(id); });
  m_awake = true;
}

void PollCycle::StopWatch() {
  if (!m_watching) return;
  m_watching = false;
  if (m_l.readable) m_l.readable->Stop();
}

int PollCycle::WatchedRig() const {
  int found = -1;
  for (int r = 0; r < kRigCount; ++r) {
    const RigRow& row = m_l.rows[static_cast<std::size_t>(r)];
    if (!row.use || !row.read || row.kind != kKindIcom || !m_l.ports.IsOpen(r)) continue;
    if (found >= 0) return -1;
    found = r;
  }
  return found;
}

bool PollCycle::NeedsPolling() {
  if (m_catchUp.Pending()) return true;  // port return
  int listening = 0;
  for (int r = 0; r < kRigCount; ++r) {
    const RigRow& row = m_l.rows[static_cast<std::size_t>(r)];
    if (!row.use || !row.read || !m_l.ports.IsOpen(r)) continue;
    // A polled rig answers only when asked, on every tick.
    if (row.kind == kKindYaesu1 || row.kind == kKindYaesu2 || row.kind == kKindYaesu3) return true;
    if (row.kind != kKindIcom) continue;  // no kind chosen: nothing is ever read from it
    ++listening;
    // More arrived during the tick: it is read at the next tick, as it always was.
    if (m_l.ports.BytesWaiting(r) > 0) return true;
  }
  if (listening > 1) return true;
  if (listening == 1) {
    const int rig = WatchedRig();
    if (m_l.readable == nullptr || m_watchUseless || m_l.ports.ReadHandle(rig) == kNoDeviceHandle) return true;
  }
  if (m_l.hamlog.use && m_l.hamlog.read) return true;  // HAMLOG says nothing unless asked
  const IPanelLink& panel = m_l.panel;
  if (panel.UpRepeat() || panel.DownRepeat() || panel.Dragging() || panel.ScanRunning()) return true;
  // A request that the panel step would take at the next tick, such as one that lost this tick
  // to a rig, or one written without a wake.
  const RigLinkState& s = m_l.state;
  return IsNews(TrimText(s.currentFreq), s.lastFreq[kSourcePanel]) ||
         IsNews(TrimText(s.currentMode), s.lastMode[kSourcePanel]);
}

void PollCycle::Settle() {
  if (!m_l.state.pollTimerOn) return;
  if (NeedsPolling()) {
    StopWatch();
    if (!m_awake) StartTicking();
    return;
  }
  if (m_awake) {
    m_l.timers.KillTimer(kPollTimerId);
    m_awake = false;
  }
  const int rig = WatchedRig();
  if (rig < 0) {
    StopWatch();
    return;
  }
  m_watching = true;
  m_l.readable->Watch(m_l.ports.ReadHandle(rig), [this] { OnReadable(); });
}

void PollCycle::OnReadable() {
  StopWatch();
  if (!m_l.state.pollTimerOn || m_awake) return;  // woken meanwhile: the timer reads the port
  const int rig = WatchedRig();
  if (rig >= 0 && m_l.ports.BytesWaiting(rig) == 0) {
    // Readable with nothing to read: the device hung up or failed. A port that can tell is lost
    // now (port return); otherwise watching it again would wake the cycle without pause, so the
    // timer polls it, as it did before watching existed.
    m_l.ports.CheckDevice(rig);
    if (m_l.ports.IsOpen(rig)) m_watchUseless = true;
  } else if (!m_l.state.pageBusy) {
    // The report is relayed now rather than at the next tick of a timer that was asleep.
    PollTick();
  }
  Settle();
}

bool PollCycle::RigStep(std::string& freq, std::string& mode, int& winner) {
  RigLinkState& s = m_l.state;
  for (int r = 0; r < kRigCount; ++r) {
    const RigRow& row = m_l.rows[static_cast<std::size_t>(r)];
    if (!row.use || !row.read || !m_l.ports.IsOpen(r)) continue;
    s.tuneDirection = TuneDirectionFor(row.kind, m_l.panel);
    freq.clear();
    mode.clear();
    m_l.dialects.ReceivePort(r, freq, mode);
    // lastFreq holds the rig's value with its offset added, so compare like with like; otherwise
    // a polled rig with an offset would be news on every tick, with a fan-out wait each time.
    if (row.offsetOn && !freq.empty()) freq = AddOffset(row.offsetMHz, freq);
    if (!IsNews(freq, s.lastFreq[static_cast<std::size_t>(r)]) &&
        !IsNews(mode, s.lastMode[static_cast<std::size_t>(r)]))
      continue;
    winner = r;
    return true;
  }
  return false;
}

bool PollCycle::HamlogStep(std::string& freq, std::string& mode, int& winner) {
  if (!m_l.hamlog.use || !m_l.hamlog.read) return false;
  RigLinkState& s = m_l.state;
  m_l.hamlogLink.ReadHamlog(freq, mode);
  if (m_l.hamlog.modeOff) mode.clear();
  std::string& lastFreq = s.lastFreq[kSourceHamlog];
  std::string& lastMode = s.lastMode[kSourceHamlog];
  if (s.hamlogEcho) {
    // Our own write coming back in HAMLOG's formatting: take it over without comparing.
    if (!mode.empty()) lastMode = mode;
    if (!freq.empty()) lastFreq = freq;
    s.hamlogEcho = false;
    return false;
  }
  if (!IsNews(freq, lastFreq) && !IsNews(mode, lastMode)) return false;
  if (!mode.empty()) lastMode = mode;
  if (!freq.empty()) lastFreq = freq;
  winner = kSourceHamlog;
  m_l.hamlogLink.UpdateKMWpc(lastFreq, lastMode);
  return true;
}

bool PollCycle::PanelStep(std::string& freq, std::string& mode, int& winner) {
  RigLinkState& s = m_l.state;
  TrimInPlace(s.currentFreq);
  TrimInPlace(s.currentMode);
  freq = s.currentFreq;
  mode = s.currentMode;
  std::string& lastFreq = s.lastFreq[kSourcePanel];
  std::string& lastMode = s.lastMode[kSourcePanel];
  if (!IsNews(freq, lastFreq) && !IsNews(mode, lastMode)) return false;
  // Keep only the part that changed, so the rigs are not sent what they already have.
  if (!mode.empty()) {
    if (mode == lastMode) mode.clear();
    else lastMode = mode;
  }
  if (!freq.empty()) {
    if (freq == lastFreq) freq.clear();
    else lastFreq = freq;
  }
  winner = kSourcePanel;
  m_l.hamlogLink.UpdateKMWpc(lastFreq, lastMode);
  return true;
}

void PollCycle::FanOut(const std::string& freq, const std::string& mode, int winner) {
  RigLinkState& s = m_l.state;
  m_l.clock.Sleep(kFanOutWait);
  bool changed = false;

  for (int i = 0; i < kRigCount; ++i) {
    if (!m_l.ports.IsOpen(i)) continue;
    std::string& lastFreq = s.lastFreq[static_cast<std::size_t>(i)];
    std::string& lastMode = s.lastMode[static_cast<std::size_t>(i)];
    const bool freqChanged = IsNews(freq, lastFreq);
    const bool modeChanged = IsNews(mode, lastMode);
    if (m_l.rows[static_cast<std::size_t>(i)].use && i != winner)
      m_l.dialects.SendPort(i, freq, mode, freqChanged, modeChanged);
    if (modeChanged) {
      lastMode = mode;
      changed = true;
    }
    if (freqChanged) {
      lastFreq = freq;
      changed = true;
    }
  }

  if (m_l.hamlog.use) {
    std::string& lastFreq = s.lastFreq[kSourceHamlog];
    std::string& lastMode = s.lastMode[kSourceHamlog];
    const bool modeDiffers = IsNews(mode, lastMode);
    const bool freqDiffers = IsNews(freq, lastFreq);
    if (modeDiffers) lastMode = mode;
    if (freqDiffers) lastFreq = freq;
    changed = changed || modeDiffers || freqDiffers;
    if (winner != kSourceHamlog && (modeDiffers || freqDiffers)) {
      m_l.hamlogLink.WriteHamlog(lastFreq, lastMode);
      s.hamlogEcho = true;
      // The write may have trimmed the text; keep the value as relayed.
      if (!mode.empty()) lastMode = mode;
      if (!freq.empty()) lastFreq = freq;
      m_l.hamlogLink.UpdateKMWpc(lastFreq, lastMode);
    }
  }

  std::string& panelFreq = s.lastFreq[kSourcePanel];
  std::string& panelMode = s.lastMode[kSourcePanel];
  if (winner != kSourcePanel && (IsNews(freq, panelFreq) || IsNews(mode, panelMode))) {
    m_l.panel.ShowRigState(freq, mode);
    if (!mode.empty()) m_l.panel.ShowMode(mode);
    if (ReadDecimal(freq) != 0.0) m_l.panel.SetFrequencyFromText(freq);
  }

  if (m_fanOutListener) m_fanOutListener(winner, freq, mode);

  if (IsNews(mode, panelMode)) {
    panelMode = mode;
    changed = true;
  }
  if (IsNews(freq, panelFreq)) {
    panelFreq = freq;
  } else if (!changed) {
    return;
  }

  const auto w = static_cast<std::size_t>(winner);
  s.currentMode = s.lastMode[w];
  s.currentFreq = s.lastFreq[w];
  m_l.title.SetTitle(FormatTitle(s.currentMode, s.currentFreq));
}

void PollCycle::PollTick() {
  m_catchUp.Run(m_l.rows, m_l.state, m_l.ports, m_l.dialects);  // port return
  std::string freq;
  std::string mode;
  int winner = -1;
  if (RigStep(freq, mode, winner) || HamlogStep(freq, mode, winner) || PanelStep(freq, mode, winner))
    FanOut(freq, mode, winner);
}

}  // namespace tavro
