#pragma once
// What each rig row of the window says of its port, in the window's words: open, lost with the
// system's reason, back for a while after a loss, closed; when the rig was last heard. A lost port
// is a warning. A screen reader is told once when a rig is lost and once when it is back. A view
// is handed a line only when it changed, so nothing is repainted or announced for a second that
// brought nothing new. The rules of loss and return are PortHealth's; this only words them.

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "protocols/rig_row.h"
#include "riglink/port_health.h"

namespace tavro {

// How long a port that came back says so.
inline constexpr std::chrono::seconds kBackShownFor{10};

struct HealthLine {
  std::string text;      // "ｵｰﾌﾟﾝ (3秒前に受信)", "切断: Input/output error (/dev/ttyUSB1)"
  bool warning = false;  // shown in the warning colour
  bool operator==(const HealthLine&) const = default;
};

// The line of a rig whose port is in `state`; `back`: a lost port came back less than
// kBackShownFor ago; `silent`: an open read rig that does not answer (a warning); `refusal`: why a
// lost port would not open as the rig's.
HealthLine WordHealth(PortState state, const PortFault& fault,
                      std::optional<std::chrono::steady_clock::duration> sinceHeard, bool back,
                      bool silent = false, PortRefusal refusal = PortRefusal::kNone);

class RigHealthLines {
 public:
  using LineListener = std::function<void(int rig, const HealthLine& line)>;
  using Announcer = std::function<void(int rig, const std::string& text)>;

  // `health` and `clock` must outlive this.
  RigHealthLines(const PortHealth& health, const IClock& clock) : m_health(health), m_clock(clock) {}

  // `changed` hears each line that differs from what it was last told; `announce`, the one
  // sentence a screen reader is told of a loss or a return, and an empty text once that sentence
  // is kBackShownFor old, so a view shows it only while it is fresh.
  void SetListeners(LineListener changed, Announcer announce);
  // A word from PortHealth: announced, then the lines refreshed.
  void OnNotice(const PortNotice& notice);
  // Words every line anew and tells the ones that changed (call about once a second).
  void Refresh();
  const HealthLine& Line(int rig) const { return m_lines.at(static_cast<std::size_t>(rig)); }

 private:
  const PortHealth& m_health;
  const IClock& m_clock;
  LineListener m_changed;
  Announcer m_announce;
  std::array<HealthLine, kRigCount> m_lines{};
  std::array<bool, kRigCount> m_told{};
  std::array<std::optional<IClock::TimePoint>, kRigCount> m_backAt{};
  std::optional<IClock::TimePoint> m_announcedAt;
};

}  // namespace tavro
