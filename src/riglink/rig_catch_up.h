#pragma once
// Rigs whose port has just come back. What the link remembers having sent them (lastFreq,
// lastMode) no longer holds: a follower is sent the link's present frequency and mode at once,
// a read rig is asked what it shows now (by the tick's own asking of rigs whose port opened).
// Runs at the start of a poll tick, the one place that talks to the rigs.

#include <array>

#include "platform/paced_task.h"
#include "protocols/rig_dialects.h"
#include "protocols/rig_row.h"
#include "riglink/rig_link_state.h"
#include "riglink/rig_ports.h"

namespace tavro {

class RigCatchUp {
 public:
  // Rig `rig` is open again: forgets what it was sent and brings it up to date at the next tick.
  void Mark(int rig, RigLinkState& state);
  bool Pending() const;
  // Brings every marked rig that is still in use and open up to date.
  // The references must outlive the task: the poll cycle's own links.
  Task Run(const std::array<RigRow, kRigCount>& rows, RigLinkState& state, IRigPorts& ports,
           IRigDialects& dialects);

 private:
  std::array<bool, kRigCount> m_pending{};
};

}  // namespace tavro
