#include "memories/memories.h"

#include <string>

namespace tavro {

void MemoryButtons::OnMemoryClicked(int slot) {
  if (slot < 0 || slot >= kMemorySlotCount) return;
  const KeyModifiers keys = m_keys.Modifiers();
  if (keys.ctrl) {
    // A memory being scanned must not change under the scan.
    if (m_scan.State() != ScanState::Idle && m_panel.Controls().ticked[static_cast<std::size_t>(slot)]) m_scan.ScanControl(false);
    if (keys.shift) {
      // The band index is left as it was; the next lookup on the slot replaces it.
      m_panel.SetMemoryCaption(slot, "");
      return;
    }
    const std::string shown = m_panel.DisplayText();
    if (m_bands.FindBand(shown, slot)) m_panel.SetMemoryCaption(slot, shown);
    return;
  }
  // A recall leaves a running scan alone: the next tick carries on from the scan's own place.
  const std::string caption = m_panel.Controls().captions[static_cast<std::size_t>(slot)];
  if (!m_bands.FindBand(caption, slot)) return;
  m_panel.Recall(MemoryTuningText(caption));
}

void MemoryButtons::OnAllClicked(bool checked) {
  m_panel.SetAllTicked(checked);
  m_scan.StopIfRunning();
  for (int slot = 0; slot < kMemorySlotCount; ++slot)
    m_panel.SetMemoryTicked(slot, checked && !m_panel.Controls().captions[static_cast<std::size_t>(slot)].empty());
}

void MemoryButtons::OnMemoryBoxClicked(int slot, bool checked) {
  if (slot < 0 || slot >= kMemorySlotCount) return;
  m_panel.SetMemoryTicked(slot, checked);
  // The set of scanned memories changed, so the scan cannot go on.
  m_scan.StopIfRunning();
  m_panel.SetAllTicked(false);
}

}  // namespace tavro
