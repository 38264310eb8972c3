#include "memories/memory_panel.h"

namespace tavro {

static_assert(IScanPanel::kStepSourceScan == static_cast<int>(StepSource::Scan));
static_assert(IScanPanel::kStepSourceExternal == static_cast<int>(StepSource::External));

namespace {

// The scan sets its controls again on every tick; only a real change is news for the view.
template <typename T>
bool Assign(T& item, const T& value) {
  if (item == value) return false;
  item = value;
  return true;
}

}  // namespace

void PanelScanAdapter::SetMemoryCaption(int slot, const std::string& caption) {
  if (Assign(m_controls.captions.at(Index(slot)), caption)) Changed();
}

void PanelScanAdapter::SetMemoryTicked(int slot, bool ticked) {
  if (Assign(m_controls.ticked.at(Index(slot)), ticked)) Changed();
}

void PanelScanAdapter::SetAllTicked(bool ticked) {
  if (Assign(m_controls.all, ticked)) Changed();
}

int PanelScanAdapter::CurrentStepValue() const {
  return static_cast<int>(m_panel.Step10Hz(m_panel.Source()));
}

std::chrono::milliseconds PanelScanAdapter::StepInterval(int stepValue) const {
  return std::chrono::milliseconds(m_panel.IntervalOf(stepValue));
}

void PanelScanAdapter::SetStepSource(int source) { m_panel.SetSource(static_cast<StepSource>(source)); }

void PanelScanAdapter::SetScanButtonCaption(const std::string& caption) {
  if (Assign(m_controls.scanCaption, caption)) Changed();
}

void PanelScanAdapter::SetPauseButtonCaption(const std::string& caption) {
  if (Assign(m_controls.pauseCaption, caption)) Changed();
}

void PanelScanAdapter::SetMemoryBoxEnabled(int slot, bool enabled) {
  if (Assign(m_controls.boxEnabled.at(Index(slot)), enabled)) Changed();
}

void PanelScanAdapter::SetMemoryButtonEnabled(int slot, bool enabled) {
  if (Assign(m_controls.buttonEnabled.at(Index(slot)), enabled)) Changed();
}

void PanelScanAdapter::SetAllBoxEnabled(bool enabled) {
  if (Assign(m_controls.allEnabled, enabled)) Changed();
}

CMemoryPanel::CMemoryPanel(CMyProjectDlg& panel, ITimerService& timers, const IKeyState& keys)
    : m_panel(panel), m_scan(m_adapter, m_bands, timers), m_buttons(m_adapter, m_bands, m_scan, keys) {
  m_panel.AttachScan(&m_scan);
  m_panel.AttachMemoryControls(&m_controls);
}

CMemoryPanel::~CMemoryPanel() {
  m_panel.AttachMemoryControls(nullptr);
  m_panel.AttachScan(nullptr);
}

}  // namespace tavro
