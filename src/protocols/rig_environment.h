#pragma once
// What the dialects read from the rest of the rig link: the rows of the rig-control page, the
// remote panel's display and last mode, whether the memory scan runs, and the tuning direction.
// The poll cycle fills this in; IdleRigEnvironment behaves like an idle panel.

#include <array>
#include <string>

#include "platform/clock.h"

#include "protocols/rig_row.h"

namespace tavro {

class IRigEnvironment {
 public:
  virtual ~IRigEnvironment() = default;
  virtual const RigRow& Row(int slot) const = 0;
  // The text of the remote panel's frequency display, in MHz ("    7.000000").
  virtual std::string PanelDisplayText() const = 0;
  // lastMode[4] of the rig link: the last mode known for the remote panel.
  virtual std::string PanelLastMode() const = 0;
  virtual bool ScanRunning() const = 0;
  // 0 no tuning movement, 1 upwards, 2 downwards.
  virtual int TuneDirection() const = 0;
  // The link's time, for a dialect that asks its rig at a pace of its own rather than every tick.
  virtual IClock::TimePoint Now() const = 0;
};

// Rows held by value, an idle panel showing 7 MHz, no scan, no tuning. Tests and tools set the
// public members directly.
class IdleRigEnvironment : public IRigEnvironment {
 public:
  std::array<RigRow, 4> rows{};
  std::string panelDisplay = "    7.000000";
  std::string panelLastMode;
  bool scanRunning = false;
  int tuneDirection = 0;
  const IClock* clock = nullptr;  // null: the real clock

  const RigRow& Row(int slot) const override { return rows.at(static_cast<std::size_t>(slot)); }
  std::string PanelDisplayText() const override { return panelDisplay; }
  std::string PanelLastMode() const override { return panelLastMode; }
  bool ScanRunning() const override { return scanRunning; }
  int TuneDirection() const override { return tuneDirection; }
  IClock::TimePoint Now() const override { return clock ? clock->Now() : RealClock().Now(); }
};

}  // namespace tavro
