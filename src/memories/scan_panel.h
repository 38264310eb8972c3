#pragma once
// What the memories and the memory scan use of the remote panel. The panel owns these controls
// and its frequency; the memories read and change them only through this seam, so they run and
// are tested without the panel or any widget.

#include <chrono>
#include <cstdint>
#include <string>

namespace tavro {

class IScanPanel {
 public:
  // Step sources of the panel that the memories select.
  static constexpr int kStepSourceScan = 3;
  static constexpr int kStepSourceExternal = 4;

  virtual ~IScanPanel() = default;

  // Memory slot 0..9: the button's caption (the stored display text, or empty) and its check box.
  virtual std::string MemoryCaption(int slot) const = 0;
  virtual void SetMemoryCaption(int slot, const std::string& caption) = 0;
  virtual bool MemoryTicked(int slot) const = 0;
  virtual void SetMemoryTicked(int slot, bool ticked) = 0;
  // "全": all memories in the scan.
  virtual bool AllTicked() const = 0;
  virtual void SetAllTicked(bool ticked) = 0;
  // "連続", "BandWait(秒)" and the band wait's seconds as typed.
  virtual bool ContinuousTicked() const = 0;
  virtual bool BandWaitTicked() const = 0;
  virtual std::string BandWaitText() const = 0;

  // The step table entry of the step source in use (10 Hz units), and the interval of the row
  // whose step value `stepValue` is (10 ms for a value that is no row's).
  virtual int CurrentStepValue() const = 0;
  virtual std::chrono::milliseconds StepInterval(int stepValue) const = 0;
  virtual void SetStepSource(int source) = 0;

  // The panel frequency in 10 Hz units.
  virtual std::int64_t PanelFreq() const = 0;
  virtual void SetPanelFreq(std::int64_t freq10Hz) = 0;
  // Shows the panel frequency and hands a changed text to the rig link; the dial is not repainted.
  virtual void RefreshFrequency() = 0;
  virtual void SetFrequencyFromText(const std::string& text) = 0;
  // The frequency display's text, "%5d.%05d0".
  virtual std::string DisplayText() const = 0;

  // Scan start button and pause button captions; enabling of the memory controls and "全".
  virtual void SetScanButtonCaption(const std::string& caption) = 0;
  virtual void SetPauseButtonCaption(const std::string& caption) = 0;
  virtual void SetMemoryBoxEnabled(int slot, bool enabled) = 0;
  virtual void SetMemoryButtonEnabled(int slot, bool enabled) = 0;
  virtual void SetAllBoxEnabled(bool enabled) = 0;
};

// The keyboard modifiers held at a memory button's click.
struct KeyModifiers {
  bool ctrl = false;
  bool shift = false;
};

class IKeyState {
 public:
  virtual ~IKeyState() = default;
  virtual KeyModifiers Modifiers() const = 0;
};

}  // namespace tavro
