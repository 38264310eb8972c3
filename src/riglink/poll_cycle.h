#pragma once
// The 5 ms poll cycle: on every tick it looks for news from the read rig, then HAMLOG, then the
// remote panel, and relays the first it finds to every other rig in use, to HAMLOG and KMWpc, to
// the panel and into the main window's title.
//
// A tick is a task: the protocol's pauses (before the fan-out, around the YAESU commands) are
// awaited on the pacer, so the event loop serves the window, the network clients and the loggers
// meanwhile. One tick is in flight at a time; what is asked while it waits is taken by the next.

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/paced_task.h"
#include "platform/readable_watch.h"
#include "platform/timers.h"
#include "protocols/port_io.h"
#include "protocols/rig_dialects.h"
#include "protocols/rig_environment.h"
#include "protocols/rig_row.h"
#include "riglink/link_seams.h"
#include "riglink/rig_catch_up.h"
#include "riglink/rig_link_state.h"
#include "riglink/rig_notices.h"
#include "riglink/rig_ports.h"

namespace tavro {

inline constexpr int kPollTimerId = 153;
// The one-shot timer on which a tick's pauses are awaited.
inline constexpr int kPauseTimerId = 155;
inline constexpr std::chrono::milliseconds kPollPeriod{5};
// Pause before relaying news, so a rig that has just spoken is not talked over. It is counted
// from the last byte any rig was seen to send; a rig's own report always waits it in full.
inline constexpr std::chrono::milliseconds kFanOutWait{10};

// The HAMLOG group of the rig-control page.
struct HamlogGroup {
  bool use = false;      // 1170 "使用する": keep HAMLOG in step with the rig link
  bool read = false;     // 1172 "読取": also take news from HAMLOG
  bool modeOff = false;  // 1269 "Mode除く": leave the mode out of the exchange
  std::string folder;    // 1171: HAMLOG's program folder
  bool kmwpc = false;    // 1173 "KMWpc更新": also update KMWpc
};

// A decimal text read as far as it is a number ("7.1", " 116 ", "12abc" -> 12), as the dialects
// read it; 0 when it does not start with one or reads as infinity or NaN.
double ReadDecimal(std::string_view text);

// Text `freq` moved by `offsetMHz`, both read as decimals, as "%.6f". The tiny addend keeps values
// such as 144.0999999999 from printing one step low.
std::string AddOffset(std::string_view offsetMHz, std::string_view freq);

// The tuning direction that a read rig of `kind` is told, by its kind's tune rule: 0 none, 1 up,
// 2 down.
int TuneDirectionFor(int kind, const IPanelLink& panel);

// What the dialects read from the rest of the link, backed by the page's rows, the shared state
// and the panel. Slot 3 (the external port) answers with a row that is never in use.
class RigLinkEnvironment final : public IRigEnvironment {
 public:
  RigLinkEnvironment(const std::array<RigRow, kRigCount>& rows, const RigLinkState& state,
                     const IPanelLink& panel, const IClock& clock = RealClock())
      : m_rows(rows), m_state(state), m_panel(panel), m_clock(clock) {}
  const RigRow& Row(int slot) const override;
  std::string PanelDisplayText() const override { return m_panel.DisplayText(); }
  std::string PanelLastMode() const override { return m_state.lastMode[kSourcePanel]; }
  bool ScanRunning() const override { return m_panel.ScanRunning(); }
  int TuneDirection() const override { return m_state.tuneDirection; }
  IClock::TimePoint Now() const override { return m_clock.Now(); }

 private:
  const std::array<RigRow, kRigCount>& m_rows;
  const RigLinkState& m_state;
  const IPanelLink& m_panel;
  const IClock& m_clock;
  RigRow m_externalRow{};
};

// Everything the cycle touches; all references must outlive the cycle.
struct PollCycleLinks {
  const std::array<RigRow, kRigCount>& rows;
  const HamlogGroup& hamlog;
  RigLinkState& state;
  IRigPorts& ports;
  IRigDialects& dialects;
  IHamlogLink& hamlogLink;
  IPanelLink& panel;
  ITitleSink& title;
  IClock& clock;
  ITimerService& timers;
  // Where the tick's pauses are awaited; the dialects' pauses go through the same one.
  IPacer& pacer;
  // Where the event loop watches the read rig's port. Without one the timer keeps running
  // while a rig that reports by itself is read, as it has no other way to learn of its reports.
  IReadableWatch* readable = nullptr;
};

// The timer runs only while something can bring news without announcing it: a read rig whose
// kind is polled, HAMLOG being read, a repeat, drag or scan on the panel, a request not yet
// relayed, bytes still waiting on the read rig's port. Otherwise, after a tick, the timer sleeps;
// the first input on the port of a read rig that reports by itself runs a tick at once, and RequestChange, a port change or a
// setting change starts the timer again. A tick itself is the same whether it was woken or timed.
class PollCycle {
 public:
  explicit PollCycle(const PollCycleLinks& links);
  ~PollCycle();  // abandons a tick in flight and stops the timer and the watch it started
  PollCycle(const PollCycle&) = delete;
  PollCycle& operator=(const PollCycle&) = delete;

  // Starts one run of the cycle, unless one is still in flight; it ends after its pauses.
  void PollTick();
  // A tick has started and not yet ended.
  bool TickInFlight() const { return !m_tick.Done(); }
  // Called after rig `rig`'s port was opened or closed: runs the timer while any rig or HAMLOG
  // is in use, else stops it and drops the rig's half-received frame. A read rig whose kind
  // is asked on open (ICOM) is asked once for its frequency and mode by the next tick.
  void UpdatePollTimer(int rig);
  // Timer handler: ticks of the poll timer while the page is not busy.
  void OnTimer(int timerId);
  // Stops the timer when it runs and the watch on the read rig's port, and abandons a tick in
  // flight where it stands: the ports are about to close.
  void StopTimer();
  // Starts the sleeping timer again when the cycle is switched on: a request was written into
  // currentFreq/currentMode, or a setting changed. Nothing when the timer runs already.
  void Wake();
  // A setting or port changed: as Wake, and a port that proved unwatchable is tried again.
  void SettingsChanged();
  // Whether the cycle must keep polling, judged as after a tick.
  bool NeedsPolling();
  // The timer runs (the cycle is switched on and awake).
  bool Awake() const { return m_timerState == TimerState::kTicking || m_timerState == TimerState::kTickingUnwatchable; }
  // Port return: rig `rig`'s port was lost and is open again. Its half-received frame is
  // dropped, and the next tick, which starts at once, brings it up to date.
  void PortReturned(int rig);

  // Told of every fan-out, after the rigs, HAMLOG and the panel have had it and the link's own
  // values have taken it over: the winning source
  // (0..2 Rig 1..3, 3 HAMLOG, 4 the panel) and the tick's frequency and mode as they were relayed
  // (either may be empty). Lets a program without a window show what the bridge does.
  using FanOutListener = std::function<void(int winner, const std::string& freq, const std::string& mode)>;
  void SetFanOutListener(FanOutListener listener) { m_fanOutListener = std::move(listener); }

  // What the operator is told about values a rig could not take.
  RigNotices& Notices() { return m_notices; }
  const RigNotices& Notices() const { return m_notices; }

 private:
  // Where the poll timer stands. Only EnterState changes it.
  enum class TimerState {
    kOff,                 // nothing in use: neither timer nor watch
    kTicking,             // the timer runs
    kWatching,            // the timer sleeps; input on the read rig's port runs a tick
    kAsleep,              // the timer sleeps; only a request or a setting wakes the cycle
    kTickingUnwatchable,  // the watched port was readable with nothing to read (a hung-up device):
                          // the timer runs until a port or setting changes
  };
  // The news a tick found and relays.
  struct News {
    std::string freq;
    std::string mode;
    int winner = -1;
  };

  Task Tick();
  Task RelayNews();
  Task AskOpenedRigs();
  Task RigStep(News& news);
  bool HamlogStep(News& news);
  bool PanelStep(News& news);
  Task WaitBeforeFanOut(int winner);
  Task SendToRigs(const News& news, bool& changed);
  void UpdateHamlog(const News& news, bool& changed);
  void ShowOnPanel(const News& news);
  void TakeOverCurrentValues(const News& news, bool changed);

  void NoteRigTraffic();
  void TickEnded();
  // `promptTick`: a timer started here fires its first tick at once.
  void EnterState(TimerState next, bool promptTick = false);
  // After a tick or a wake: keeps the timer running when something must be polled, else stops
  // it and watches the read rig's port instead.
  void Settle();
  void OnReadable();
  // The read rig that reports by itself, whose reports the event loop can watch for; -1 when there
  // is none or more than one (then the timer polls them).
  int WatchedRig() const;

  PollCycleLinks m_l;
  FanOutListener m_fanOutListener;
  RigNotices m_notices;
  TimerState m_timerState = TimerState::kOff;
  Task m_tick;
  // The request texts as the running tick found them: a newer request is left for the next tick.
  std::string m_askedFreq;
  std::string m_askedMode;
  // The port of a rig whose kind is asked on open opened, and the rig has not been asked since.
  std::array<bool, kRigCount> m_askPending{};
  // What each port held the last time it was looked at, and when a rig was last seen sending.
  std::array<int, kRigCount> m_waitingSeen{};
  std::optional<IClock::TimePoint> m_lastRigByte;
  RigCatchUp m_catchUp;  // port return
};

}  // namespace tavro
