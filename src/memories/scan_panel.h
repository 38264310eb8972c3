#pragma once
// What the memory scan and the memory buttons use of the remote panel. The panel owns the memory
// and scan controls and its frequency; the memories read and change them only through these
// seams, so they run and are tested without the panel or any widget.

#include <chrono>
#include <string>

#include "panel/memory_scan_controls.h"
#include "panel/panel_types.h"

namespace tavro {

// The scan reads the memories and its options, takes the step in use, and moves the panel.
class IScanPanel {
 public:
  virtual ~IScanPanel() = default;

  // The memory captions and boxes, "連続", "BandWait(秒)" and its seconds as typed.
  virtual const MemoryScanControls& Controls() const = 0;

  // The step of the step source in use (10 Hz units), and the repeat interval of the step table's
  // row whose step `step10Hz` is (10 ms for a value that is no row's).
  virtual Freq10Hz Step10Hz() const = 0;
  virtual std::chrono::milliseconds StepInterval(Freq10Hz step10Hz) const = 0;
  virtual void SetStepSource(StepSource source) = 0;

  // The panel frequency; RefreshFrequency shows it and hands a changed text to the rig link (the
  // dial is not repainted).
  virtual Freq10Hz PanelFreq() const = 0;
  virtual void SetPanelFreq(Freq10Hz freq) = 0;
  virtual void RefreshFrequency() = 0;
};

// The memory buttons store the display, recall a caption, and keep the boxes and "全".
class IMemoryPanel {
 public:
  virtual ~IMemoryPanel() = default;

  virtual const MemoryScanControls& Controls() const = 0;
  virtual void SetMemoryCaption(int slot, const std::string& caption) = 0;
  virtual void SetMemoryTicked(int slot, bool ticked) = 0;
  virtual void SetAllTicked(bool ticked) = 0;

  // The frequency display's text, "%5d.%05d0".
  virtual std::string DisplayText() const = 0;
  // Tunes the panel to a stored caption and shows it to the last 10 Hz (step source External).
  virtual void Recall(const std::string& caption) = 0;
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
