#pragma once
// The memories and the memory scan of the remote panel, wired to its logic object: the typed
// state of the memory and scan controls, the panel as the scan sees it, and the scan attached to
// the panel so that the operator's tuning stops it and the poll cycle reads its direction.
//
// The view writes the operator's edits into Controls() (a clicked box's new state before calling
// its handler), calls the handlers of Buttons() and Scan() for the operator's own clicks, and
// repaints the memory controls when the change listener fires.

#include <array>
#include <functional>
#include <string>

#include "memories/band_table.h"
#include "memories/memories.h"
#include "memories/memory_scan.h"
#include "memories/scan_panel.h"
#include "panel/remote_panel.h"
#include "platform/timers.h"

namespace tavro {

// The memory and scan controls of the panel page as typed state: what the panel's settings load
// and save (the captions, ticks, "全", "連続", "BandWait(秒)" and its seconds), and what only the
// scan sets while it runs.
struct MemoryControls : MemoryScanControls {
  std::array<bool, kMemorySlotCount> boxEnabled{true, true, true, true, true, true, true, true, true, true};
  std::array<bool, kMemorySlotCount> buttonEnabled{true, true, true, true, true, true, true, true, true, true};
  bool allEnabled = true;
  std::string scanCaption = kScanButtonIdle;    // 1223
  std::string pauseCaption = kPauseButtonPause;  // 1252
};

// The panel logic and the memory controls, as the memories and the scan use them.
class PanelScanAdapter final : public IScanPanel {
 public:
  PanelScanAdapter(CMyProjectDlg& panel, MemoryControls& controls, std::function<void()>& changed)
      : m_panel(panel), m_controls(controls), m_changed(changed) {}

  std::string MemoryCaption(int slot) const override { return m_controls.captions.at(Index(slot)); }
  void SetMemoryCaption(int slot, const std::string& caption) override;
  bool MemoryTicked(int slot) const override { return m_controls.ticked.at(Index(slot)); }
  void SetMemoryTicked(int slot, bool ticked) override;
  bool AllTicked() const override { return m_controls.all; }
  void SetAllTicked(bool ticked) override;
  bool ContinuousTicked() const override { return m_controls.continuous; }
  bool BandWaitTicked() const override { return m_controls.bandWait; }
  std::string BandWaitText() const override { return m_controls.bandWaitText; }

  int CurrentStepValue() const override;
  std::chrono::milliseconds StepInterval(int stepValue) const override;
  void SetStepSource(int source) override;

  std::int64_t PanelFreq() const override { return m_panel.PanelFreq(); }
  void SetPanelFreq(std::int64_t freq10Hz) override { m_panel.SetPanelFreq(freq10Hz); }
  void RefreshFrequency() override { m_panel.RefreshFrequency(false); }
  void SetFrequencyFromText(const std::string& text) override { m_panel.SetFrequencyFromText(text); }
  std::string DisplayText() const override { return m_panel.DisplayText(); }

  void SetScanButtonCaption(const std::string& caption) override;
  void SetPauseButtonCaption(const std::string& caption) override;
  void SetMemoryBoxEnabled(int slot, bool enabled) override;
  void SetMemoryButtonEnabled(int slot, bool enabled) override;
  void SetAllBoxEnabled(bool enabled) override;

 private:
  static std::size_t Index(int slot) { return static_cast<std::size_t>(slot); }
  void Changed() {
    if (m_changed) m_changed();
  }

  CMyProjectDlg& m_panel;
  MemoryControls& m_controls;
  std::function<void()>& m_changed;
};

class CMemoryPanel {
 public:
  // Attaches the scan to `panel`, which must outlive this; the destructor detaches it again.
  CMemoryPanel(CMyProjectDlg& panel, ITimerService& timers, const IKeyState& keys);
  ~CMemoryPanel();
  CMemoryPanel(const CMemoryPanel&) = delete;
  CMemoryPanel& operator=(const CMemoryPanel&) = delete;

  MemoryControls& Controls() { return m_controls; }
  const MemoryControls& Controls() const { return m_controls; }
  MemoryButtons& Buttons() { return m_buttons; }
  MemoryScan& Scan() { return m_scan; }
  const MemoryBands& Bands() const { return m_bands; }

  // Called whenever the memories or the scan changed a memory or scan control.
  void SetChangeListener(std::function<void()> listener) { m_changed = std::move(listener); }
  // The page is closing: the scan tick and the band wait end.
  void Destroy() { m_scan.Shutdown(); }

 private:
  CMyProjectDlg& m_panel;
  MemoryControls m_controls;
  std::function<void()> m_changed;
  PanelScanAdapter m_adapter{m_panel, m_controls, m_changed};
  MemoryBands m_bands;
  MemoryScan m_scan;
  MemoryButtons m_buttons;
};

}  // namespace tavro
