#pragma once
// The health of the rigs' ports: a port whose device fails is reported once as lost, tried again
// about once a second without a word, and reported once more when it is back. Between these the
// rest of the bridge goes on as if the rig were switched off. It also keeps, per rig, when its
// rig last said anything, from the byte counts the ports keep anyway: no rig is asked for it.

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/timers.h"
#include "protocols/rig_row.h"
#include "riglink/rig_ports.h"

namespace tavro {

// The panel's timers are 150..154 and the poll tick 153.
inline constexpr int kPortHealthTimerId = 160;
inline constexpr std::chrono::milliseconds kPortHealthPeriod{1000};
// A read rig that is asked and has said nothing for this long is told as silent, once.
inline constexpr std::chrono::seconds kSilentReadRigAfter{5};

// One word to the operator about a rig's port.
struct PortNotice {
  // Refused: the lost port's path answers, but it is not opened again (another program holds
  // the device, or another device is there).
  // Silent: a read rig on an open port has not answered for kSilentReadRigAfter; Heard: it has
  // spoken again since.
  enum class Kind { Lost, Back, Refused, Silent, Heard };
  Kind kind = Kind::Lost;
  int rig = 0;    // 0..2
  int com = 0;    // the row's COM selector index
  PortFault fault;  // Lost and Refused: the device and why
  PortRefusal refusal = PortRefusal::kNone;  // Refused only
};

// "Rig2: COM2 lost (/dev/ttyUSB1: Input/output error)", "Rig2: COM2 back",
// "Rig2: COM2 lost: another device is at /dev/ttyUSB1",
// "Rig2: COM2 lost: another program holds /dev/ttyUSB1",
// "Rig1: COM1 open, but the rig has not answered for 5 s", "Rig1: COM1 answers again".
std::string PortNoticeText(const PortNotice& notice);

// The operator's name of a COM selector index: "COM1".."COM50"; "no port" for no selection.
std::string ComName(int comIndex);

// What a rig row shows of its link: "open, heard 3 s ago", "open, not heard yet", "lost",
// "closed".
std::string LinkHealthText(PortState state, std::optional<std::chrono::steady_clock::duration> sinceHeard);

struct PortHealthLinks {
  const std::array<RigRow, kRigCount>& rows;
  IRigPorts& ports;
  ITimerService& timers;
  const IClock& clock;
};

class PortHealth {
 public:
  using NoticeListener = std::function<void(const PortNotice&)>;
  struct Hooks {
    // A rig's device failed and is about to be closed: stop watching its handle.
    std::function<void(int rig)> losing;
    // A lost rig's port is open again: bring the rig up to date.
    std::function<void(int rig)> returned;
  };

  // Takes over the ports' loss listener for its lifetime.
  PortHealth(const PortHealthLinks& links, Hooks hooks);
  ~PortHealth();
  PortHealth(const PortHealth&) = delete;
  PortHealth& operator=(const PortHealth&) = delete;

  // A port was opened or closed on purpose: the checks run while any rig is in use.
  void Update();
  // Stops the checks (the page is closing).
  void Stop();
  // One round of checks: open ports whose device went away are lost, lost ones are tried again,
  // and what each rig said since the last round is noted.
  void Check();

  void SetNoticeListener(NoticeListener listener) { m_listener = std::move(listener); }

  PortState State(int rig) const { return m_l.ports.State(rig); }
  const IClock& Clock() const { return m_l.clock; }
  PortFault Fault(int rig) const { return m_l.ports.Fault(rig); }
  // Why a lost rig's port would not open as its own (another program, another device), if so.
  PortRefusal Refusal(int rig) const { return m_l.ports.Refusal(rig); }
  // An open read rig that has been told silent and not heard since.
  bool Silent(int rig) const { return rig >= 0 && rig < kRigCount && m_toldSilent[static_cast<std::size_t>(rig)]; }
  // Time since the rig on an open or lost port last sent anything, as seen by the last round;
  // nothing while it has not been heard since its port was opened on purpose.
  std::optional<std::chrono::steady_clock::duration> SinceHeard(int rig) const;
  // LinkHealthText for the rig.
  std::string Text(int rig) const;
  // Every rig on one line, as the headless status shows it once a second:
  // "Rig1 COM1 open, heard 2 s ago; Rig2 COM2 lost; Rig3 COM1 closed".
  std::string StatusLine() const;

 private:
  void OnLost(int rig);
  void Tell(PortNotice::Kind kind, int rig);
  void Forget(int rig);
  // After a round's look at an open port: a read rig that is asked but silent is told once.
  void JudgeSilence(int rig, bool heardNow);

  PortHealthLinks m_l;
  Hooks m_hooks;
  NoticeListener m_listener;
  bool m_running = false;
  std::array<std::uint64_t, kRigCount> m_heardCount{};
  std::array<std::optional<IClock::TimePoint>, kRigCount> m_lastHeard{};
  std::array<PortState, kRigCount> m_seen{};  // each rig's state as the last round left it
  std::array<PortRefusal, kRigCount> m_toldRefusal{};  // the refusal last told for each lost rig
  // Since when each open port has been waited on: its opening, or its return.
  std::array<IClock::TimePoint, kRigCount> m_waitingSince{};
  std::array<bool, kRigCount> m_toldSilent{};
};

// The headless status: PortHealth's StatusLine handed to `sink` once a second, on the timer seam.
inline constexpr int kLinkStatusTimerId = 161;
inline constexpr std::chrono::milliseconds kLinkStatusPeriod{1000};

class LinkStatusReport {
 public:
  using Sink = std::function<void(const std::string& line)>;
  LinkStatusReport(ITimerService& timers, const PortHealth& health, Sink sink);
  ~LinkStatusReport();
  LinkStatusReport(const LinkStatusReport&) = delete;
  LinkStatusReport& operator=(const LinkStatusReport&) = delete;

 private:
  ITimerService& m_timers;
};

}  // namespace tavro
