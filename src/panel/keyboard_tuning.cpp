// Tuning from the keyboard. The arrows are the fine step, as the dial turned by one step; Page Up
// and Page Down are the coarse one, as a press on the pad: one step at once and, held, one per
// interval of the Down/Up row, as the mouse's Down/Up repeat does, not at the keyboard's own
// repeat rate. So both of the operator's own step choices are at hand without a mouse.

#include "panel/remote_panel.h"

namespace tavro {

void CMyProjectDlg::OnTuningKey(TuningKey key, bool autoRepeat) {
  switch (key) {
    case TuningKey::Up:
    case TuningKey::Right: m_dial.TuneBySteps(+1); break;
    case TuningKey::Down:
    case TuningKey::Left: m_dial.TuneBySteps(-1); break;
    case TuningKey::PageUp:
    case TuningKey::PageDown:
      // The keyboard's own repeats of a held key: the panel's repeat is already running.
      if (autoRepeat && m_repeat.Active()) break;
      EndRepeat();
      StartRepeat(key == TuningKey::PageUp ? MouseButton::Right : MouseButton::Left);
      break;
  }
}

void CMyProjectDlg::OnTuningKeyReleased(TuningKey key) {
  if (key == TuningKey::PageUp || key == TuningKey::PageDown) EndRepeat();
}

}  // namespace tavro
