#include "riglink/poll_cycle.h"

#include <cmath>

#include "protocols/number_text.h"
#include "protocols/rig_kinds.h"

namespace tavro {

namespace {

bool IsNews(const std::string& value, const std::string& last) { return !value.empty() && value != last; }

void TrimInPlace(std::string& text) { text = TrimText(text); }

bool IsRig(int source) { return source >= 0 && source < kRigCount; }

}  // namespace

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
  if (KindTraits(kind).tune != TuneRule::kPanelDirection) return 0;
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

// ---- the poll timer and the watch ----

void PollCycle::EnterState(TimerState next, bool promptTick) {
  const auto timerRuns = [](TimerState t) { return t == TimerState::kTicking || t == TimerState::kTickingUnwatchable; };
  const TimerState previous = m_timerState;
  m_timerState = next;
  m_l.state.pollTimerOn = next != TimerState::kOff;
  if (previous == TimerState::kWatching && next != TimerState::kWatching && m_l.readable) m_l.readable->Stop();
  if (timerRuns(previous) && !timerRuns(next)) m_l.timers.KillTimer(kPollTimerId);
  if (!timerRuns(previous) && timerRuns(next)) {
    if (promptTick) {
      // The first tick runs as soon as the event loop is free; the period resumes after it.
      m_l.timers.SetTimer(kPollTimerId, std::chrono::milliseconds{0}, [this](int id) {
        m_l.timers.SetTimer(kPollTimerId, kPollPeriod, [this](int i) { OnTimer(i); });
        OnTimer(id);
      });
    } else {
      m_l.timers.SetTimer(kPollTimerId, kPollPeriod, [this](int id) { OnTimer(id); });
    }
  }
  if (next == TimerState::kWatching && previous != TimerState::kWatching)
    m_l.readable->Watch(m_l.ports.ReadHandle(WatchedRig()), [this] { OnReadable(); });
}

void PollCycle::UpdatePollTimer(int rig) {
  bool anyInUse = m_l.hamlog.use;
  for (const RigRow& row : m_l.rows) anyInUse = anyInUse || row.use;
  if (IsRig(rig)) m_askPending[static_cast<std::size_t>(rig)] = m_l.ports.IsOpen(rig);
  // A port was opened or closed: whatever was watched may be gone, and the new set of rigs may
  // have news at once, so the cycle starts awake and settles after its first tick.
  EnterState(TimerState::kOff);
  if (anyInUse) {
    EnterState(TimerState::kTicking);
  } else {
    m_l.dialects.ResetReceive(rig);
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
}

void PollCycle::StopTimer() {
  m_l.pacer.Cancel();
  m_tick.Reset();
  EnterState(TimerState::kOff);
}

void PollCycle::Wake() {
  // A request waits for no timer period: on a quiet station it goes out at once.
  if (m_timerState == TimerState::kWatching || m_timerState == TimerState::kAsleep)
    EnterState(TimerState::kTicking, /*promptTick=*/true);
}

void PollCycle::SettingsChanged() {
  if (m_timerState == TimerState::kTickingUnwatchable) EnterState(TimerState::kTicking);
  Wake();
}

int PollCycle::WatchedRig() const {
  int found = -1;
  for (int r = 0; r < kRigCount; ++r) {
    const RigRow& row = m_l.rows[static_cast<std::size_t>(r)];
    if (!row.use || !row.read || KindTraits(row.kind).reports != Reports::kPushed || !m_l.ports.IsOpen(r)) continue;
    if (found >= 0) return -1;
    found = r;
  }
  return found;
}

bool PollCycle::NeedsPolling() {
  if (m_timerState == TimerState::kTickingUnwatchable) return true;
  if (m_catchUp.Pending()) return true;  // port return
  int listening = 0;
  for (int r = 0; r < kRigCount; ++r) {
    const RigRow& row = m_l.rows[static_cast<std::size_t>(r)];
    if (!row.use || !row.read || !m_l.ports.IsOpen(r)) continue;
    const RigKindTraits& kind = KindTraits(row.kind);
    // Not yet asked for its state since its port opened.
    if (kind.askOnOpen != OpenAsk::kNothing && m_askPending[static_cast<std::size_t>(r)]) return true;
    switch (kind.reports) {
      case Reports::kPolled:
        return true;  // it answers only when asked, on every tick
      case Reports::kPushed:
        ++listening;
        // Its reports are not coming, or not yet known to come: asked tick by tick meanwhile.
        if (m_l.dialects.NeedsTicks(r)) return true;
        // More arrived during the tick: it is read at the next tick, as it always was.
        if (m_l.ports.BytesWaiting(r) > 0) return true;
        break;
      case Reports::kNone:
        break;  // no kind chosen: nothing is ever read from it
    }
  }
  if (listening > 1) return true;
  if (listening == 1) {
    const int rig = WatchedRig();
    if (m_l.readable == nullptr || m_l.ports.ReadHandle(rig) == kNoDeviceHandle) return true;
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
  if (m_timerState == TimerState::kOff) return;
  if (NeedsPolling()) {
    if (!Awake()) EnterState(TimerState::kTicking);
    return;
  }
  // Leaving kWatching first, so a watch is always set up afresh on the rig that is read now.
  EnterState(TimerState::kAsleep);
  if (WatchedRig() >= 0) EnterState(TimerState::kWatching);
}

void PollCycle::OnReadable() {
  if (m_timerState != TimerState::kWatching) return;
  const int rig = WatchedRig();
  if (rig >= 0 && m_l.ports.BytesWaiting(rig) == 0) {
    // Readable with nothing to read: the device hung up or failed. A port that can tell is lost
    // now (port return); otherwise watching it again would wake the cycle without pause, so the
    // timer polls it, as it did before watching existed.
    m_l.ports.CheckDevice(rig);
    if (m_l.ports.IsOpen(rig)) {
      EnterState(TimerState::kTickingUnwatchable);
      return;
    }
  }
  // The report is relayed now rather than at the next tick of a timer that was asleep; the tick
  // settles the timer when it ends.
  EnterState(TimerState::kAsleep);
  if (m_l.state.pageBusy) {
    Settle();
    return;
  }
  PollTick();
}

// ---- the tick ----

void PollCycle::PollTick() {
  if (TickInFlight()) return;
  m_tick = Tick();
  m_tick.Start([this] { TickEnded(); });
}

void PollCycle::TickEnded() { Settle(); }

Task PollCycle::Tick() {
  co_await m_catchUp.Run(m_l.rows, m_l.state, m_l.ports, m_l.dialects);  // port return
  co_await RelayNews();
  // Asked after this tick's relay: a change that was waiting at start-up (the lit mode button of
  // the last run) reaches the read rig first, so its answer carries that change, not the old state.
  co_await AskOpenedRigs();
}

Task PollCycle::RelayNews() {
  RigLinkState& s = m_l.state;
  TrimInPlace(s.currentFreq);
  TrimInPlace(s.currentMode);
  m_askedFreq = s.currentFreq;
  m_askedMode = s.currentMode;

  News news;
  co_await RigStep(news);
  if (news.winner < 0 && !HamlogStep(news) && !PanelStep(news)) co_return;

  co_await WaitBeforeFanOut(news.winner);
  bool changed = false;
  co_await SendToRigs(news, changed);
  UpdateHamlog(news, changed);
  ShowOnPanel(news);
  TakeOverCurrentValues(news, changed);
  if (m_fanOutListener) m_fanOutListener(news.winner, news.freq, news.mode);
}

Task PollCycle::AskOpenedRigs() {
  for (int r = 0; r < kRigCount; ++r) {
    const RigRow& row = m_l.rows[static_cast<std::size_t>(r)];
    bool& pending = m_askPending[static_cast<std::size_t>(r)];
    if (!pending || !row.use || !row.read || !m_l.ports.IsOpen(r)) continue;
    if (KindTraits(row.kind).askOnOpen == OpenAsk::kNothing) continue;
    pending = false;
    co_await m_l.dialects.AskState(r);
  }
}

void PollCycle::NoteRigTraffic() {
  for (int r = 0; r < kRigCount; ++r) {
    int& seen = m_waitingSeen[static_cast<std::size_t>(r)];
    const int waiting = m_l.ports.IsOpen(r) ? m_l.ports.BytesWaiting(r) : 0;
    // Bytes that were not there at the last look: the rig has spoken since.
    if (waiting > 0 && waiting != seen) m_lastRigByte = m_l.clock.Now();
    seen = waiting;
  }
}

Task PollCycle::RigStep(News& news) {
  RigLinkState& s = m_l.state;
  NoteRigTraffic();
  for (int r = 0; r < kRigCount; ++r) {
    const RigRow& row = m_l.rows[static_cast<std::size_t>(r)];
    if (!row.use || !row.read || !m_l.ports.IsOpen(r)) continue;
    s.tuneDirection = TuneDirectionFor(row.kind, m_l.panel);
    // lastFreq holds the rig's value with its offset added, so compare like with like; otherwise
    // a polled rig with an offset would be news on every tick, with a fan-out wait each time.
    const auto found = [&] {
      m_notices.JudgeReplies(r, row, m_l.dialects.Findings(r));
      NoteRigTraffic();
      if (row.offsetOn && !news.freq.empty()) news.freq = AddOffset(row.offsetMHz, news.freq);
      return IsNews(news.freq, s.lastFreq[static_cast<std::size_t>(r)]) ||
             IsNews(news.mode, s.lastMode[static_cast<std::size_t>(r)]);
    };
    co_await m_l.dialects.ReceivePort(r, news.freq, news.mode);
    bool isNews = found();
    // A polled rig's answer usually arrives during the pause after its request: taken now, it is
    // relayed in this tick rather than after the next tick's own request and pauses.
    if (!isNews && KindTraits(row.kind).reports == Reports::kPolled && m_l.ports.IsOpen(r) &&
        m_l.ports.BytesWaiting(r) > 0) {
      co_await m_l.dialects.ReceiveAnswer(r, news.freq, news.mode);
      isNews = found();
    }
    if (!isNews) continue;
    news.winner = r;
    co_return;
  }
}

bool PollCycle::HamlogStep(News& news) {
  if (!m_l.hamlog.use || !m_l.hamlog.read) return false;
  RigLinkState& s = m_l.state;
  std::string& freq = news.freq;
  std::string& mode = news.mode;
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
  news.winner = kSourceHamlog;
  m_l.hamlogLink.UpdateKMWpc(lastFreq, lastMode);
  return true;
}

bool PollCycle::PanelStep(News& news) {
  RigLinkState& s = m_l.state;
  std::string& freq = news.freq;
  std::string& mode = news.mode;
  freq = m_askedFreq;
  mode = m_askedMode;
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
  news.winner = kSourcePanel;
  m_l.hamlogLink.UpdateKMWpc(lastFreq, lastMode);
  return true;
}

Task PollCycle::WaitBeforeFanOut(int winner) {
  std::chrono::milliseconds wait = kFanOutWait;
  // A rig's own report has just been read: that rig is still on the line. A change from
  // anywhere else only waits out what is left of the pause since a rig last spoke.
  if (!IsRig(winner)) {
    if (!m_lastRigByte) {
      wait = std::chrono::milliseconds{0};
    } else {
      const auto quiet = m_l.clock.Now() - *m_lastRigByte;
      wait = std::chrono::ceil<std::chrono::milliseconds>(kFanOutWait - quiet);
    }
  }
  co_await Pause(m_l.pacer, wait);
}

Task PollCycle::SendToRigs(const News& news, bool& changed) {
  RigLinkState& s = m_l.state;
  for (int i = 0; i < kRigCount; ++i) {
    if (!m_l.ports.IsOpen(i)) continue;
    std::string& lastFreq = s.lastFreq[static_cast<std::size_t>(i)];
    std::string& lastMode = s.lastMode[static_cast<std::size_t>(i)];
    const bool freqChanged = IsNews(news.freq, lastFreq);
    const bool modeChanged = IsNews(news.mode, lastMode);
    const RigRow& row = m_l.rows[static_cast<std::size_t>(i)];
    if (row.use && i != news.winner) {
      m_notices.Judge(i, row, PlanSend(row, news.freq, news.mode, freqChanged, modeChanged), news.mode);
      co_await m_l.dialects.SendPort(i, news.freq, news.mode, freqChanged, modeChanged);
    }
    if (modeChanged) {
      lastMode = news.mode;
      changed = true;
    }
    if (freqChanged) {
      lastFreq = news.freq;
      changed = true;
    }
  }
}

void PollCycle::UpdateHamlog(const News& news, bool& changed) {
  if (!m_l.hamlog.use) return;
  RigLinkState& s = m_l.state;
  std::string& lastFreq = s.lastFreq[kSourceHamlog];
  std::string& lastMode = s.lastMode[kSourceHamlog];
  const bool modeDiffers = IsNews(news.mode, lastMode);
  const bool freqDiffers = IsNews(news.freq, lastFreq);
  if (modeDiffers) lastMode = news.mode;
  if (freqDiffers) lastFreq = news.freq;
  changed = changed || modeDiffers || freqDiffers;
  if (news.winner != kSourceHamlog && (modeDiffers || freqDiffers)) {
    m_l.hamlogLink.WriteHamlog(lastFreq, lastMode);
    s.hamlogEcho = true;
    // The write may have trimmed the text; keep the value as relayed.
    if (!news.mode.empty()) lastMode = news.mode;
    if (!news.freq.empty()) lastFreq = news.freq;
    m_l.hamlogLink.UpdateKMWpc(lastFreq, lastMode);
  }
}

void PollCycle::ShowOnPanel(const News& news) {
  const RigLinkState& s = m_l.state;
  if (news.winner == kSourcePanel) return;
  if (!IsNews(news.freq, s.lastFreq[kSourcePanel]) && !IsNews(news.mode, s.lastMode[kSourcePanel])) return;
  m_l.panel.ShowRigState(news.freq, news.mode);
  if (!news.mode.empty()) m_l.panel.ShowMode(news.mode);
  if (ReadDecimal(news.freq) != 0.0) m_l.panel.SetFrequencyFromText(news.freq);
}

void PollCycle::TakeOverCurrentValues(const News& news, bool changed) {
  RigLinkState& s = m_l.state;
  std::string& panelFreq = s.lastFreq[kSourcePanel];
  std::string& panelMode = s.lastMode[kSourcePanel];
  if (IsNews(news.mode, panelMode)) {
    panelMode = news.mode;
    changed = true;
  }
  if (IsNews(news.freq, panelFreq)) {
    panelFreq = news.freq;
  } else if (!changed) {
    return;
  }

  const auto w = static_cast<std::size_t>(news.winner);
  // A request written while this tick waited is newer than the tick's news: it stays for the
  // next tick to relay.
  if (s.currentMode == m_askedMode) s.currentMode = s.lastMode[w];
  if (s.currentFreq == m_askedFreq) s.currentFreq = s.lastFreq[w];
  m_l.title.ShowModeAndFrequency(s.lastMode[w], s.lastFreq[w]);
}

}  // namespace tavro
