#pragma once
// The remote panel as the memories and the scan see it, kept as plain state: the memory
// captions and boxes, the scan options, a step table, the panel frequency and its display. The
// display follows the panel's own rules (the display form, cut by the step in use except for an
// External source, a changed text handed on), so tests see what would reach the rigs.

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "memories/memories.h"
#include "memories/memory_scan.h"
#include "memories/scan_panel.h"
#include "panel/frequency_display.h"
#include "panel/step_table.h"
#include "riglink/rig_link_state.h"

namespace tavro::testing {

// The panel's display form of a frequency in 10 Hz units.
inline std::string DisplayForm(std::int64_t freq10Hz) { return FrequencyDisplayText(freq10Hz); }

// The memory controls (captions, ticked, all, continuous, bandWait, bandWaitText) are the fake's
// own fields.
class FakeScanPanel : public MemoryScanControls, public IScanPanel, public IMemoryPanel {
 public:
  // --- state as the panel would hold it ---
  std::array<Freq10Hz, 5> step{10, 10, 10, 10, 1};    // per source: Dial, Down/Up, Wheel, Scan, External
  std::array<int, 5> interval{5, 50, 100, 500, 500};  // ms per row
  StepSource stepSource = StepSource::Dial;
  std::int64_t panelFreq = 700000;
  std::string display = "    7.000000";

  // --- what the memories did to it ---
  std::vector<std::string> handedOn;  // every changed display text, as the rig link gets it
  std::vector<std::string> fromText;  // recalled captions
  int refreshes = 0;
  // When set, a changed display text is asked of the rig link, as the panel does.
  RigLinkState* link = nullptr;

  // Memory `slot` holds `caption` (as the display form shows it) and is ticked.
  void Memory(int slot, const std::string& caption, bool tick = true) {
    captions.at(static_cast<std::size_t>(slot)) = caption;
    ticked.at(static_cast<std::size_t>(slot)) = tick;
  }
  void ScanStep(Freq10Hz value) { step[Index(StepSource::Scan)] = value; }

  const MemoryScanControls& Controls() const override { return *this; }

  Freq10Hz Step10Hz() const override { return step.at(Index(stepSource)); }
  std::chrono::milliseconds StepInterval(Freq10Hz stepValue) const override {
    const std::optional<int> row = RowOfStep(stepValue);
    return std::chrono::milliseconds(row ? interval.at(static_cast<std::size_t>(*row)) : 10);
  }
  void SetStepSource(StepSource source) override { stepSource = source; }

  Freq10Hz PanelFreq() const override { return panelFreq; }
  void SetPanelFreq(Freq10Hz freq10Hz) override { panelFreq = freq10Hz; }
  void RefreshFrequency() override {
    ++refreshes;
    const std::string text =
        ShownFrequencyText(panelFreq, stepSource == StepSource::External ? 1 : Step10Hz());
    if (text == display) return;
    display = text;
    handedOn.push_back(text);
    if (link) link->currentFreq = text;
  }
  // News from the rig link: the display form read back, as the panel's SetFrequencyFromText.
  void SetFrequencyFromText(const std::string& text) {
    const std::int64_t mhz = std::atoll(text.substr(0, 5).c_str());
    const std::string tail = text.size() > 6 ? text.substr(text.size() - 6) : text;
    panelFreq = mhz * 100000 + std::atoll(tail.substr(0, 5).c_str());
    RefreshFrequency();
  }

  void SetMemoryCaption(int slot, const std::string& caption) override { captions.at(Index(slot)) = caption; }
  void SetMemoryTicked(int slot, bool tick) override { ticked.at(Index(slot)) = tick; }
  void SetAllTicked(bool tick) override { all = tick; }
  std::string DisplayText() const override { return display; }
  void Recall(const std::string& caption) override {
    stepSource = StepSource::External;
    fromText.push_back(caption);
    SetFrequencyFromText(caption);
  }

 private:
  static std::size_t Index(int i) { return static_cast<std::size_t>(i); }
  static std::size_t Index(StepSource s) { return static_cast<std::size_t>(s); }
};

// Which memory boxes the scan lets the operator click, slot by slot.
inline std::array<bool, kMemorySlotCount> BoxesEnabled(const MemoryScan& scan) {
  std::array<bool, kMemorySlotCount> enabled{};
  for (int slot = 0; slot < kMemorySlotCount; ++slot) enabled[static_cast<std::size_t>(slot)] = scan.MemoryBoxEnabled(slot);
  return enabled;
}

class FakeKeys : public IKeyState {
 public:
  KeyModifiers Modifiers() const override { return held; }
  KeyModifiers held;
};

}  // namespace tavro::testing
