#include "riglink/rig_catch_up.h"

#include "protocols/number_text.h"

namespace tavro {

void RigCatchUp::Mark(int rig, RigLinkState& state) {
  if (rig < 0 || rig >= kRigCount) return;
  const auto r = static_cast<std::size_t>(rig);
  // Whatever it showed before it went, it may show anything now (a radio switched off and on).
  state.lastFreq[r].clear();
  state.lastMode[r].clear();
  m_pending[r] = true;
}

bool RigCatchUp::Pending() const {
  for (bool pending : m_pending)
    if (pending) return true;
  return false;
}

Task RigCatchUp::Run(const std::array<RigRow, kRigCount>& rows, RigLinkState& state, IRigPorts& ports,
                     IRigDialects& dialects) {
  for (int rig = 0; rig < kRigCount; ++rig) {
    const auto r = static_cast<std::size_t>(rig);
    if (!m_pending[r]) continue;
    m_pending[r] = false;
    const RigRow& row = rows[r];
    if (!row.use || !ports.IsOpen(rig)) continue;
    // A read rig's answer arrives as a report (an ICOM rig is asked as any rig whose port opened);
    // the cleared lastFreq/lastMode make it news for everyone.
    if (row.read) continue;
    const std::string freq = TrimText(state.currentFreq);
    const std::string mode = TrimText(state.currentMode);
    if (freq.empty() && mode.empty()) continue;  // nothing has been relayed yet
    co_await dialects.SendPort(rig, freq, mode, !freq.empty(), !mode.empty());
    state.lastFreq[r] = freq;
    state.lastMode[r] = mode;
  }
}

}  // namespace tavro
