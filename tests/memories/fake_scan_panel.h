#pragma once
// The remote panel as the memories and the scan see it, kept as plain state: the memory
// captions and boxes, the scan options, a step table, the panel frequency and its display. The
// display follows the panel's own rules (the display form, cut by the step in use except for an
// External source, a changed text handed on), so tests see what would reach the rigs.

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "memories/memories.h"
#include "memories/scan_panel.h"
#include "riglink/rig_link_state.h"

namespace tavro::testing {

// The panel's display form of a frequency in 10 Hz units.
inline std::string DisplayForm(std::int64_t freq10Hz) {
  char text[64];
  std::snprintf(text, sizeof text, "%5d.%05d0", static_cast<int>(freq10Hz / 100000),
                static_cast<int>(freq10Hz % 100000));
  return text;
}

class FakeScanPanel : public IScanPanel {
 public:
  static constexpr std::array<int, 5> kRowSteps{1, 10, 100, 2000, 100000};

  // --- state as the panel would hold it ---
  std::array<std::string, kMemorySlotCount> captions{};
  std::array<bool, kMemorySlotCount> ticked{};
  bool all = false;
  bool continuous = false;
  bool bandWait = false;
  std::string bandWaitText = "3.0";
  std::array<int, 5> step{10, 10, 10, 10, 1};         // per source: Dial, Down/Up, Wheel, Scan, External
  std::array<int, 5> interval{5, 50, 100, 500, 500};  // ms per row
  int stepSource = 0;
  std::int64_t panelFreq = 700000;
  std::string display = "    7.000000";

  // --- what the memories did to it ---
  std::vector<std::string> handedOn;  // every changed display text, as the rig link gets it
  std::vector<std::string> fromText;  // SetFrequencyFromText calls
  int refreshes = 0;
  std::string scanCaption = "ｽｷｬﾝ開始";
  std::string pauseCaption = "一時停止";
  std::array<bool, kMemorySlotCount> boxEnabled{true, true, true, true, true, true, true, true, true, true};
  std::array<bool, kMemorySlotCount> buttonEnabled{true, true, true, true, true, true, true, true, true, true};
  bool allEnabled = true;
  // When set, a changed display text is asked of the rig link, as the panel does.
  RigLinkState* link = nullptr;

  // Memory `slot` holds `mhzText` (as the display form shows it) and is ticked.
  void Memory(int slot, const std::string& caption, bool tick = true) {
    captions.at(static_cast<std::size_t>(slot)) = caption;
    ticked.at(static_cast<std::size_t>(slot)) = tick;
  }
  void ScanStep(int value) { step[kStepSourceScan] = value; }

  std::string MemoryCaption(int slot) const override { return captions.at(Index(slot)); }
  void SetMemoryCaption(int slot, const std::string& caption) override { captions.at(Index(slot)) = caption; }
  bool MemoryTicked(int slot) const override { return ticked.at(Index(slot)); }
  void SetMemoryTicked(int slot, bool tick) override { ticked.at(Index(slot)) = tick; }
  bool AllTicked() const override { return all; }
  void SetAllTicked(bool tick) override { all = tick; }
  bool ContinuousTicked() const override { return continuous; }
  bool BandWaitTicked() const override { return bandWait; }
  std::string BandWaitText() const override { return bandWaitText; }

  int CurrentStepValue() const override { return step.at(Index(stepSource)); }
  std::chrono::milliseconds StepInterval(int stepValue) const override {
    for (std::size_t row = 0; row < kRowSteps.size(); ++row)
      if (kRowSteps[row] == stepValue) return std::chrono::milliseconds(interval[row]);
    return std::chrono::milliseconds(10);
  }
  void SetStepSource(int source) override { stepSource = source; }

  std::int64_t PanelFreq() const override { return panelFreq; }
  void SetPanelFreq(std::int64_t freq10Hz) override { panelFreq = freq10Hz; }
  void RefreshFrequency() override {
    ++refreshes;
    const std::string text = DisplayForm(stepSource == kStepSourceExternal ? panelFreq : Cut(panelFreq));
    if (text == display) return;
    display = text;
    handedOn.push_back(text);
    if (link) link->currentFreq = text;
  }
  void SetFrequencyFromText(const std::string& text) override {
    fromText.push_back(text);
    const std::int64_t mhz = std::atoll(text.substr(0, 5).c_str());
    const std::string tail = text.size() > 6 ? text.substr(text.size() - 6) : text;
    panelFreq = mhz * 100000 + std::atoll(tail.substr(0, 5).c_str());
    RefreshFrequency();
  }
  std::string DisplayText() const override { return display; }

  void SetScanButtonCaption(const std::string& caption) override { scanCaption = caption; }
  void SetPauseButtonCaption(const std::string& caption) override { pauseCaption = caption; }
  void SetMemoryBoxEnabled(int slot, bool enabled) override { boxEnabled.at(Index(slot)) = enabled; }
  void SetMemoryButtonEnabled(int slot, bool enabled) override { buttonEnabled.at(Index(slot)) = enabled; }
  void SetAllBoxEnabled(bool enabled) override { allEnabled = enabled; }

 private:
  static std::size_t Index(int i) { return static_cast<std::size_t>(i); }
  // The display is cut by the step in use; the 20 kHz step cuts to 10 kHz.
  std::int64_t Cut(std::int64_t value) const {
    switch (CurrentStepValue()) {
      case 10: return value - value % 10;
      case 100: return value - value % 100;
      case 2000: return value - value % 1000;
      case 100000: return value - value % 100000;
      default: return value;
    }
  }
};

class FakeKeys : public IKeyState {
 public:
  KeyModifiers Modifiers() const override { return held; }
  KeyModifiers held;
};

}  // namespace tavro::testing
