#pragma once
// The memories and the memory scan of the remote panel, wired to its logic object: the typed
// state of the memory and scan controls, the panel as the scan and the buttons see it, and the
// scan attached to the panel so that the operator's tuning stops it and the poll cycle reads its
// direction.
//
// The view calls the handlers of Buttons(), Scan() and this object for the operator's own clicks
// and edits, each with the control's new value, and repaints the memory controls from Controls()
// and Scan() when the change listener fires.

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
// and save (the captions, ticks, "全", "連続", "BandWait(秒)" and its seconds). What the scan shows
// on them follows from its state.
using MemoryControls = MemoryScanControls;

// The panel logic and the memory controls, as the memories and the scan use them.
class PanelScanAdapter final : public IScanPanel, public IMemoryPanel {
 public:
  PanelScanAdapter(CMyProjectDlg& panel, MemoryControls& controls, std::function<void()>& changed)
      : m_panel(panel), m_controls(controls), m_changed(changed) {}

  const MemoryScanControls& Controls() const override { return m_controls; }

  // IScanPanel
  Freq10Hz Step10Hz() const override { return m_panel.Step10Hz(m_panel.Source()); }
  std::chrono::milliseconds StepInterval(Freq10Hz step10Hz) const override {
    return std::chrono::milliseconds(m_panel.Steps().IntervalOf(step10Hz));
  }
  void SetStepSource(StepSource source) override { m_panel.SetSource(source); }
  Freq10Hz PanelFreq() const override { return m_panel.PanelFreq(); }
  void SetPanelFreq(Freq10Hz freq) override { m_panel.SetPanelFreq(freq); }
  void RefreshFrequency() override { m_panel.RefreshFrequency(false); }

  // IMemoryPanel
  void SetMemoryCaption(int slot, const std::string& caption) override;
  void SetMemoryTicked(int slot, bool ticked) override;
  void SetAllTicked(bool ticked) override;
  std::string DisplayText() const override { return m_panel.DisplayText(); }
  void Recall(const std::string& caption) override;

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

  // The stored state, which a settings load writes as a whole; the operator's changes come
  // through the handlers.
  MemoryControls& Controls() { return m_controls; }
  const MemoryControls& Controls() const { return m_controls; }
  MemoryButtons& Buttons() { return m_buttons; }
  MemoryScan& Scan() { return m_scan; }
  const MemoryScan& Scan() const { return m_scan; }
  const MemoryBands& Bands() const { return m_bands; }

  // 1224 "連続", 1254 "BandWait(秒)" (unticking it ends a running band wait) and the band wait's
  // seconds, as the operator left them.
  void OnContinuousClicked(bool checked);
  void OnBandWaitClicked(bool checked);
  void OnBandWaitEdited(std::string text);

  // Called whenever the memories or the scan changed a memory or scan control.
  void SetChangeListener(std::function<void()> listener) { m_changed = std::move(listener); }
  // The page is closing: the scan tick and the band wait end.
  void Destroy() { m_scan.Shutdown(); }

 private:
  void Changed() {
    if (m_changed) m_changed();
  }

  CMyProjectDlg& m_panel;
  MemoryControls m_controls;
  std::function<void()> m_changed;
  PanelScanAdapter m_adapter{m_panel, m_controls, m_changed};
  MemoryBands m_bands;
  MemoryScan m_scan;
  MemoryButtons m_buttons;
};

}  // namespace tavro
