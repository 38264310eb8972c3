#pragma once
// The 5 ms poll cycle: on every tick it looks for news from the read rig, then HAMLOG, then the
// remote panel, and relays the first it finds to every other rig in use, to HAMLOG and KMWpc, to
// the panel and into the main window's title.

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/readable_watch.h"
#include "platform/timers.h"
#include "protocols/port_io.h"
#include "protocols/rig_dialects.h"
#include "protocols/rig_environment.h"
#include "protocols/rig_row.h"
#include "riglink/link_seams.h"
#include "riglink/rig_catch_up.h"
#include "riglink/rig_link_state.h"
#include "riglink/rig_ports.h"
#include "tavro_version.h"

namespace tavro {

inline constexpr int kPollTimerId = 153;
inline constexpr std::chrono::milliseconds kPollPeriod{5};
// Pause before relaying news, so a rig that has just reported is not talked over.
inline constexpr std::chrono::milliseconds kFanOutWait{10};

// The HAMLOG group of the rig-control page.
struct HamlogGroup {
  bool use = false;      // 1170 "使用する": keep HAMLOG in step with the rig link
  bool read = false;     // 1172 "読取": also take news from HAMLOG
  bool modeOff = false;  // 1269 "Mode除く": leave the mode out of the exchange
  std::string folder;    // 1171: HAMLOG's program folder
  bool kmwpc = false;    // 1173 "KMWpc更新": also update KMWpc
};

// Converts the printable ASCII of `text` (UTF-8) to its full-width form in place: '!'..'~' become
// U+FF01..U+FF5E and the blank becomes U+3000. Everything else is left as it is.
void ToFullWidth(std::string& text);

// Bytes `utf8` would take in Shift-JIS: one for ASCII and half-width katakana, two otherwise.
std::size_t ShiftJisWidth(std::string_view utf8);

// The main window's title for a mode and a frequency as the link holds them: the base title, two
// blanks, the full-width mode right-aligned in ten Shift-JIS bytes, two blanks, the full-width
// frequency. Both texts are trimmed first. UTF-8.
std::string FormatTitle(std::string_view mode, std::string_view freq);

// A decimal text read as far as it is a number ("7.1", " 116 ", "12abc" -> 12), as the dialects
// read it; 0 when it does not start with one or reads as infinity or NaN.
double ReadDecimal(std::string_view text);

// Text `freq` moved by `offsetMHz`, both read as decimals, as "%.6f". The tiny addend keeps values
// such as 144.0999999999 from printing one step low.
std::string AddOffset(std::string_view offsetMHz, std::string_view freq);

// The tuning direction that a polled YAESU read rig of `kind` is told: 0 none, 1 up, 2 down.
int TuneDirectionFor(int kind, const IPanelLink& panel);

// What the dialects read from the rest of the link, backed by the page's rows, the shared state
// and the panel. Slot 3 (the external port) answers with a row that is never in use.
class RigLinkEnvironment final : public IRigEnvironment {
 public:
  RigLinkEnvironment(const std::array<RigRow, kRigCount>& rows, const RigLinkState& state,
                     const IPanelLink& panel)
      : m_rows(rows), m_state(state), m_panel(panel) {}
  const RigRow& Row(int slot) const override;
  std::string PanelDisplayText() const override { return m_panel.DisplayText(); }
  std::string PanelLastMode() const override { return m_state.lastMode[kSourcePanel]; }
  bool ScanRunning() const override { return m_panel.ScanRunning(); }
  int TuneDirection() const override { return m_state.tuneDirection; }

 private:
  const std::array<RigRow, kRigCount>& m_rows;
  const RigLinkState& m_state;
  const IPanelLink& m_panel;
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
  // Where the event loop watches the read rig's port. Without one the timer keeps running
  // while a rig that reports by itself is read, as it has no other way to learn of its reports.
  IReadableWatch* readable = nullptr;
};

// The timer runs only while something can bring news without announcing it: a polled YAESU read
// rig, HAMLOG being read, a repeat, drag or scan on the panel, a request not yet relayed, bytes
// still waiting on the read rig's port. Otherwise, after a tick, the timer sleeps; the first
// input on an ICOM read rig's port runs a tick at once, and RequestChange, a port change or a
// setting change starts the timer again. A tick itself is the same whether it was woken or timed.
class PollCycle {
 public:
  explicit PollCycle(const PollCycleLinks& links);
  ~PollCycle();  // stops the timer and the watch it started, so nothing can reach a dead cycle
  PollCycle(const PollCycle&) = delete;
  PollCycle& operator=(const PollCycle&) = delete;

  // One run of the cycle.
  void PollTick();
  // Called after rig `rig`'s port was opened or closed: runs the timer while any rig or HAMLOG
  // is in use, else stops it and drops the rig's half-received frame.
  void UpdatePollTimer(int rig);
  // Timer handler: ticks of the poll timer while the page is not busy.
  void OnTimer(int timerId);
  // Stops the timer when it runs, and the watch on the read rig's port.
  void StopTimer();
  // Starts the sleeping timer again when the cycle is switched on: a request was written into
  // currentFreq/currentMode, or a setting changed. Nothing when the timer runs already.
  void Wake();
  // A setting or port changed: as Wake, and a port that proved unwatchable is tried again.
  void SettingsChanged();
  // Whether the cycle must keep polling, judged as after a tick.
  bool NeedsPolling();
  // The timer runs (the cycle is switched on and awake).
  bool Awake() const { return m_awake; }
  // Port return: rig `rig`'s port was lost and is open again. Its half-received frame is
  // dropped, and the next tick, which starts at once, brings it up to date.
  void PortReturned(int rig);

  // Told of every fan-out, after the rigs, HAMLOG and the panel have had it: the winning source
  // (0..2 Rig 1..3, 3 HAMLOG, 4 the panel) and the tick's frequency and mode as they were relayed
  // (either may be empty). Lets a program without a window show what the bridge does.
  using FanOutListener = std::function<void(int winner, const std::string& freq, const std::string& mode)>;
  void SetFanOutListener(FanOutListener listener) { m_fanOutListener = std::move(listener); }

 private:
  bool RigStep(std::string& freq, std::string& mode, int& winner);
  bool HamlogStep(std::string& freq, std::string& mode, int& winner);
  bool PanelStep(std::string& freq, std::string& mode, int& winner);
  void FanOut(const std::string& freq, const std::string& mode, int winner);
  void StartTicking();
  void StopWatch();
  // After a tick or a wake: keeps the timer running when something must be polled, else stops
  // it and watches the read rig's port instead.
  void Settle();
  void OnReadable();
  // The ICOM read rig whose reports the event loop can watch for; -1 when there is none or more
  // than one (then the timer polls them).
  int WatchedRig() const;

  PollCycleLinks m_l;
  FanOutListener m_fanOutListener;
  RigCatchUp m_catchUp;  // port return
  bool m_awake = false;
  bool m_watching = false;
  // The watched port said it was readable with nothing to read (a hung-up device): it would
  // wake the cycle for ever, so the timer polls instead until a port or setting changes.
  bool m_watchUseless = false;
};

}  // namespace tavro
