/*
 * Watches the rigs' ports on a one-second timer and turns what it sees into notices and status
 * text. For a rig in use, a round tests the open port or retries the lost one, and learns that the
 * rig has spoken by comparing the port's byte count with the previous round's. Failures come in
 * through the ports' loss listener. The per-rig arrays remember what was seen and already told, so
 * a lasting condition is not announced again each second. Update has to follow a deliberate open
 * or close, as it resets that memory and starts or stops the timer.
 */
#include "riglink/port_health.h"

#include "protocols/rig_kinds.h"

namespace tavro {

namespace {

std::string RigName(int rig) { return "Rig" + std::to_string(rig + 1); }

// Divisions round down and the unit changes late: 99 s gives "99 s ago", 100 s "1 min ago", 5999 s
// "99 min ago" and 6000 s "1 h ago". A negative span is shown as 0 s.
std::string Ago(std::chrono::steady_clock::duration since) {
  using namespace std::chrono;
  const auto secs = duration_cast<seconds>(since).count();
  if (secs < 100) return std::to_string(secs < 0 ? 0 : secs) + " s ago";
  if (secs < 100 * 60) return std::to_string(secs / 60) + " min ago";
  return std::to_string(secs / 3600) + " h ago";
}

}  // namespace

std::string ComName(int comIndex) {
  if (comIndex < 0) return "no port";
  return "COM" + std::to_string(comIndex + 1);
}

std::string PortNoticeText(const PortNotice& notice) {
  std::string text = RigName(notice.rig) + ": " + ComName(notice.com);
  if (notice.kind == PortNotice::Kind::Back) return text + " back";
  if (notice.kind == PortNotice::Kind::Silent)
    return text + " open, but the rig has not answered for " + std::to_string(kSilentReadRigAfter.count()) + " s";
  if (notice.kind == PortNotice::Kind::Heard) return text + " answers again";
  if (notice.kind == PortNotice::Kind::Refused) {
    const std::string& path = notice.fault.path;
    return text + (notice.refusal == PortRefusal::kHeld ? " lost: another program holds " + path
                                                        : " lost: another device is at " + path);
  }
  text += " lost (";
  text += notice.fault.path.empty() ? std::string("no device") : notice.fault.path;
  if (!notice.fault.reason.empty()) text += ": " + notice.fault.reason;
  return text + ")";
}

// The two words that can be followed by more text, "open" and "lost", are both four letters long,
// and PortHealth::Text inserts its additions at offset 4. Changing either word means changing
// those offsets.
std::string LinkHealthText(PortState state, std::optional<std::chrono::steady_clock::duration> sinceHeard) {
  std::string text;
  switch (state) {
    case PortState::Closed: return "closed";
    case PortState::Open: text = "open"; break;
    case PortState::Lost: text = "lost"; break;
  }
  if (sinceHeard) return text + ", heard " + Ago(*sinceHeard);
  return state == PortState::Open ? text + ", nothing heard yet" : text;
}

PortHealth::PortHealth(const PortHealthLinks& links, Hooks hooks) : m_l(links), m_hooks(std::move(hooks)) {
  for (int rig = 0; rig < kRigCount; ++rig) {
    m_seen[static_cast<std::size_t>(rig)] = m_l.ports.State(rig);
    m_waitingSince[static_cast<std::size_t>(rig)] = m_l.clock.Now();
  }
  m_l.ports.SetLossListener([this](int slot) { OnLost(slot); });
}

PortHealth::~PortHealth() {
  Stop();
  m_l.ports.SetLossListener({});
}

void PortHealth::Update() {
  bool anyInUse = false;
  for (int rig = 0; rig < kRigCount; ++rig) {
    const auto r = static_cast<std::size_t>(rig);
    // A port that Check reopened does not reach Forget here, because Check has already set m_seen
    // to Open. The last-heard time therefore survives a loss and return, but not a change from
    // Lost to Closed.
    const PortState now = m_l.ports.State(rig);
    // Opened or closed on purpose: what was heard before belongs to another session.
    if (now != m_seen[r] && now != PortState::Lost) Forget(rig);
    m_seen[r] = now;
    anyInUse = anyInUse || m_l.rows[r].use;
  }
  if (anyInUse && !m_running) {
    m_l.timers.SetTimer(kPortHealthTimerId, kPortHealthPeriod, [this](int) { Check(); });
    m_running = true;
  } else if (!anyInUse) {
    Stop();
  }
}

void PortHealth::Stop() {
  if (!m_running) return;
  m_l.timers.KillTimer(kPortHealthTimerId);
  m_running = false;
}

void PortHealth::Check() {
  for (int rig = 0; rig < kRigCount; ++rig) {
    const auto r = static_cast<std::size_t>(rig);
    if (!m_l.rows[r].use) continue;
    switch (m_l.ports.State(rig)) {
      case PortState::Open: {
        m_l.ports.CheckDevice(rig);
        // The device test can itself end in a loss, so the state is read again; otherwise a port
        // just told as lost could be judged silent in the same round.
        if (!m_l.ports.IsOpen(rig)) break;
        const std::uint64_t count = m_l.ports.HeardCount(rig);
        const bool heardNow = count != m_heardCount[r];
        if (heardNow) m_lastHeard[r] = m_l.clock.Now();
        m_heardCount[r] = count;
        JudgeSilence(rig, heardNow);
        break;
      }
      case PortState::Lost:
        if (!m_l.ports.Reopen(rig)) {
          // Told once per cause, not at every retry; a cause that clears is told again if it returns.
          const PortRefusal refusal = m_l.ports.Refusal(rig);
          if (refusal != m_toldRefusal[r] && refusal != PortRefusal::kNone) Tell(PortNotice::Kind::Refused, rig);
          // Stored even when it is kNone: the rounds kHeld, kHeld, kNone, kHeld give a notice in
          // the first and the fourth.
          m_toldRefusal[r] = refusal;
          break;
        }
        m_toldRefusal[r] = PortRefusal::kNone;
        m_toldSilent[r] = false;
        m_waitingSince[r] = m_l.clock.Now();
        m_heardCount[r] = m_l.ports.HeardCount(rig);
        m_seen[r] = PortState::Open;
        Tell(PortNotice::Kind::Back, rig);
        if (m_hooks.returned) m_hooks.returned(rig);
        break;
      case PortState::Closed:
        break;
    }
  }
}

// Slots outside the rigs are ignored, as the arrays have no entry for them. The losing hook runs
// before the notice, and clearing both told marks lets a refusal or silence after this loss be
// announced afresh.
void PortHealth::OnLost(int rig) {
  if (rig < 0 || rig >= kRigCount) return;
  if (m_hooks.losing) m_hooks.losing(rig);
  m_seen[static_cast<std::size_t>(rig)] = PortState::Lost;
  m_toldRefusal[static_cast<std::size_t>(rig)] = PortRefusal::kNone;
  m_toldSilent[static_cast<std::size_t>(rig)] = false;
  Tell(PortNotice::Kind::Lost, rig);
}

void PortHealth::Tell(PortNotice::Kind kind, int rig) {
  if (!m_listener) return;
  PortNotice notice;
  notice.kind = kind;
  notice.rig = rig;
  notice.com = m_l.rows[static_cast<std::size_t>(rig)].com;
  if (kind != PortNotice::Kind::Back) notice.fault = m_l.ports.Fault(rig);
  notice.refusal = m_l.ports.Refusal(rig);
  m_listener(notice);
}

void PortHealth::JudgeSilence(int rig, bool heardNow) {
  const auto r = static_cast<std::size_t>(rig);
  const RigRow& row = m_l.rows[r];
  const RigKindTraits& kind = KindTraits(row.kind);
  // A rig that reports only when its dial moves is quiet by right once it has answered the
  // question its opening asked; a polled one is asked all the time.
  if (m_toldSilent[r] && heardNow) {
    m_toldSilent[r] = false;
    if (row.read) Tell(PortNotice::Kind::Heard, rig);
    return;
  }
  // A polled rig can be called silent at any time, one that is asked on opening only until its
  // first bytes. A rig that is neither never is.
  const bool asked = kind.reports == Reports::kPolled || (kind.askOnOpen != OpenAsk::kNothing && !m_lastHeard[r]);
  if (!row.read || !asked) {
    m_toldSilent[r] = false;
    return;
  }
  if (m_toldSilent[r]) return;
  // A rig not yet heard is timed from m_waitingSince: opened at 10 s and mute, it is within the
  // limit at 14.9 s and told by the first round from 15 s on.
  const IClock::TimePoint since = m_lastHeard[r].value_or(m_waitingSince[r]);
  if (m_l.clock.Now() - since < kSilentReadRigAfter) return;
  m_toldSilent[r] = true;
  Tell(PortNotice::Kind::Silent, rig);
}

// Starts a new session for the rig. The port's present byte count becomes the baseline, so bytes
// counted earlier are not taken for speech in the next round.
void PortHealth::Forget(int rig) {
  const auto r = static_cast<std::size_t>(rig);
  m_waitingSince[r] = m_l.clock.Now();
  m_toldSilent[r] = false;
  m_lastHeard[r].reset();
  m_heardCount[r] = m_l.ports.HeardCount(rig);
}

std::optional<std::chrono::steady_clock::duration> PortHealth::SinceHeard(int rig) const {
  if (rig < 0 || rig >= kRigCount) return std::nullopt;
  const auto& heard = m_lastHeard[static_cast<std::size_t>(rig)];
  // A lost port still yields a time, which gives "lost, heard 40 s ago". Hearing is dated by the
  // round that noticed the bytes, so the span can be short by about one period.
  if (!heard || m_l.ports.State(rig) == PortState::Closed) return std::nullopt;
  return m_l.clock.Now() - *heard;
}

std::string PortHealth::Text(int rig) const {
  std::string text = LinkHealthText(State(rig), SinceHeard(rig));
  // The addition goes between the state and the time: "open, not answering, heard 7 s ago".
  if (State(rig) == PortState::Open && rig >= 0 && rig < kRigCount && m_toldSilent[static_cast<std::size_t>(rig)])
    return text.insert(4, ", not answering");
  if (State(rig) != PortState::Lost) return text;
  switch (m_l.ports.Refusal(rig)) {
    case PortRefusal::kHeld: return text.insert(4, " (another program holds it)");
    case PortRefusal::kOtherDevice: return text.insert(4, " (another device is at its path)");
    case PortRefusal::kNone: break;
  }
  return text;
}

std::string PortHealth::StatusLine() const {
  std::string line;
  for (int rig = 0; rig < kRigCount; ++rig) {
    if (rig > 0) line += "; ";
    line += RigName(rig) + " " + ComName(m_l.rows[static_cast<std::size_t>(rig)].com) + " " + Text(rig);
  }
  return line;
}

// The timer callback owns the sink but only refers to `health`, which must therefore outlive this
// object; the destructor kills the timer and so ends that use.
LinkStatusReport::LinkStatusReport(ITimerService& timers, const PortHealth& health, Sink sink) : m_timers(timers) {
  m_timers.SetTimer(kLinkStatusTimerId, kLinkStatusPeriod,
                    [&health, sink = std::move(sink)](int) { sink("status: " + health.StatusLine()); });
}

LinkStatusReport::~LinkStatusReport() { m_timers.KillTimer(kLinkStatusTimerId); }

}  // namespace tavro
