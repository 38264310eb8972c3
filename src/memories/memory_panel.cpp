/*
 * Connects the memory buttons and the scan to the panel through one set of shared controls.
 * Captions and ticks are written by the adapter, which calls the change listener only when a value
 * differs. The scan reports its own changes to the same listener.
 */
#include "memories/memory_panel.h"

namespace tavro {

namespace {

// A control set again to the value it has is no news for the view.
template <typename T>
bool Assign(T& item, const T& value) {
  if (item == value) return false;
  item = value;
  return true;
}

}  // namespace

// A slot out of range throws from at(); a negative one becomes a huge index and throws too.
void PanelScanAdapter::SetMemoryCaption(int slot, const std::string& caption) {
  if (Assign(m_controls.captions.at(Index(slot)), caption)) Changed();
}

void PanelScanAdapter::SetMemoryTicked(int slot, bool ticked) {
  if (Assign(m_controls.ticked.at(Index(slot)), ticked)) Changed();
}

void PanelScanAdapter::SetAllTicked(bool ticked) {
  if (Assign(m_controls.all, ticked)) Changed();
}

void PanelScanAdapter::Recall(const std::string& caption) {
  m_panel.SetSource(StepSource::External);
  m_panel.SetFrequencyFromText(caption);
}

CMemoryPanel::CMemoryPanel(CMyProjectDlg& panel, ITimerService& timers, const IKeyState& keys)
    : m_panel(panel), m_scan(m_adapter, m_bands, timers), m_buttons(m_adapter, m_bands, m_scan, keys) {
  m_scan.SetChangeListener([this] { Changed(); });
  m_panel.AttachScan(&m_scan);
  m_panel.AttachMemoryControls(&m_controls);
}

// Runs before the members are destroyed, so the panel drops both pointers while their targets
// still exist.
CMemoryPanel::~CMemoryPanel() {
  m_panel.AttachMemoryControls(nullptr);
  m_panel.AttachScan(nullptr);
}

void CMemoryPanel::OnContinuousClicked(bool checked) {
  if (Assign(m_controls.continuous, checked)) Changed();
}

// The new tick is stored before the scan hears of it, and the scan is told even when the value was
// already set.
void CMemoryPanel::OnBandWaitClicked(bool checked) {
  if (Assign(m_controls.bandWait, checked)) Changed();
  m_scan.OnBandWaitClicked(checked);
}

void CMemoryPanel::OnBandWaitEdited(std::string text) { m_controls.bandWaitText = std::move(text); }

}  // namespace tavro
