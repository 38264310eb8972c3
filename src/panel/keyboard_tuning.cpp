// Tuning from the keyboard. The arrows are the fine step, as the dial turned by one step; Page Up
// and Page Down are the coarse one, as one click on the pad without holding the button, so both
// of the operator's own step choices are at hand without a mouse.

#include "panel/remote_panel.h"

namespace tavro {

void CMyProjectDlg::StepDownUp(int direction) {
  if (direction == 0) return;
  StopScanForTuning();
  m_stepSource = StepSource::DownUp;
  Tick(direction > 0 ? +1 : -1);
}

void CMyProjectDlg::OnTuningKey(TuningKey key) {
  switch (key) {
    case TuningKey::Up:
    case TuningKey::Right: m_dial.TuneBySteps(+1); break;
    case TuningKey::Down:
    case TuningKey::Left: m_dial.TuneBySteps(-1); break;
    case TuningKey::PageUp: StepDownUp(+1); break;
    case TuningKey::PageDown: StepDownUp(-1); break;
  }
}

}  // namespace tavro
