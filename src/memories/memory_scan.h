#pragma once
// The memory scan: walks the panel frequency through the ticked memories in slot order. Two
// neighbouring ticked memories in one band form a segment, scanned one step per tick of timer 152;
// a memory in another band is jumped to, optionally followed by a band wait on timer 154. At the
// end of the list the scan stops, or starts again with "連続".
//
// States and what moves between them. SetState is the only function that changes the state; the
// transitions are decided in ScanControl and the handlers beside it in memory_scan.cpp. Every
// caption and enabled state of the scan's controls is read off the state (ScanCaption and
// the functions beside it), so no control can disagree with it.
//
//   state     | event                                  | result
//   ----------+----------------------------------------+--------------------------------------------
//   Idle      | ScanControl(go) (1223, a stray 152)    | Starting: the table is built from the boxes
//   Starting  | a ticked memory among slots 0..8       | Scanning at the first one (band wait maybe)
//   Starting  | none                                   | Idle
//   Scanning  | ScanControl(go) (tick 152)             | one step: move, segment end, jump (+ wait)
//   Scanning  | pass over, "連続" clear                 | Idle
//   Scanning  | pass over, "連続" ticked                | Idle and at once Starting again, with the
//            |                                        | boxes and captions as they are now
//   Scanning  | ScanControl(stop): 1223, memory boxes, | Idle; a running band wait is left to expire
//            | "全", Ctrl+click on a ticked memory,    |
//            | the operator tuning                    |
//
// Entering Idle stops the tick (timer 152) and clears the pause. Two holds only keep the tick from
// stepping: paused (1252, cleared by every stop) and the band wait, which runs on timer 154 and ends
// when it fires, when 1254 is unticked or at the next start.

#include "resources/template103.h"
#include <array>
#include <chrono>
#include <cstdint>

#include <functional>
#include <string>

#include "memories/band_table.h"
#include "memories/scan_panel.h"
#include "panel/panel_scan.h"
#include "platform/timers.h"

namespace tavro {

inline constexpr int kScanTimerId = 152;
inline constexpr int kBandWaitTimerId = 154;
inline constexpr std::chrono::milliseconds kLongestBandWait{60'000};

// The scan buttons' captions as the scan changes them; the front ends show them through
// TemplateText, in the window's language, as the templates' own captions.
inline constexpr const char* kScanButtonIdle = template103::kScanIdleCaption.data();
inline constexpr const char* kScanButtonScanning = template103::kScanRunningCaption.data();
inline constexpr const char* kPauseButtonPause = template103::kPauseCaption.data();
inline constexpr const char* kPauseButtonResume = template103::kResumeCaption.data();

enum class ScanState { Idle = 0, Starting = 1, Scanning = 2 };

// One memory slot as the scan sees it, rebuilt at every start.
struct ScanEntry {
  bool enabled = false;  // ticked and holding a frequency the panel can tune
  double freqHz = 0.0;   // the caption read as MHz, in Hz, fraction kept
  int next = -1;         // slot of the next enabled memory, -1 if none
  int direction = 0;     // +1 next is higher, -1 lower, 0 equal or no next
};

class MemoryScan final : public IPanelScan {
 public:
  MemoryScan(IScanPanel& panel, MemoryBands& bands, ITimerService& timers);
  // Stops both timers, so no tick reaches a scan that is gone.
  ~MemoryScan() override;
  MemoryScan(const MemoryScan&) = delete;
  MemoryScan& operator=(const MemoryScan&) = delete;

  // go: start an idle scan or make one step of a running one. Stop (go false) acts only on a
  // running scan.
  void ScanControl(bool go);
  // Stops a running scan.
  void StopIfRunning();

  // What the panel and, through it, the poll cycle read: the scan is under way (timer 152 armed),
  // and the direction (+1, -1, 0) of the segment last worked on. Every tuning action of the
  // operator stops the scan.
  bool Running() const override { return m_state == ScanState::Scanning; }
  int Direction() const override { return m_direction; }
  void StopForTuning() override { StopIfRunning(); }

  // 1223 "ｽｷｬﾝ開始": start or stop. 1252 "一時停止": pause or resume. 1254 clicked by the user,
  // now `checked`.
  void OnScanButton();
  void OnPauseButton();
  void OnBandWaitClicked(bool checked);
  // Timers 152 (scan tick) and 154 (band wait over).
  void OnTimer(int timerId);
  // The panel is going away: the tick and the band wait end and nothing is reported any more.
  void Shutdown();

  // Called whenever the state, the pause or the band wait changed, so the view can repaint.
  void SetChangeListener(std::function<void()> listener) { m_changed = std::move(listener); }

  ScanState State() const { return m_state; }
  bool Paused() const { return m_paused; }
  // A band wait holds the tick (timer 154 runs).
  bool BandWaitActive() const { return m_bandWait; }

  // The controls as the state shows them: 1223's and 1252's captions, and which memory boxes take
  // clicks (while scanning only the scanned ones, and a click on one of them stops the scan). The
  // memory buttons and "全" take clicks in every state.
  const char* ScanCaption() const { return Running() ? kScanButtonScanning : kScanButtonIdle; }
  const char* PauseCaption() const { return m_paused ? kPauseButtonResume : kPauseButtonPause; }
  bool MemoryBoxEnabled(int slot) const;

  std::int64_t ScanHz() const { return m_scanHz; }
  std::int64_t StepHz() const { return m_stepHz; }
  int CurrentEntry() const { return m_current; }
  const std::array<ScanEntry, kMemorySlotCount>& Table() const { return m_table; }

 private:
  enum class StepKind { Move, Jump, SegmentEnd, PassOver };

  // The only writer of m_state.
  void SetState(ScanState next);
  void SetPaused(bool paused);
  // Idle to Starting, then Scanning at the first memory or back to Idle.
  void StartPass();
  bool BeginPass();
  // One step while Scanning; false when the pass is over.
  bool StepOnce();
  void LoadStep();
  void ShowScanFrequency();
  void SetPanelFromScan();
  // The only writers of m_bandWait.
  void StartBandWait();
  void EndBandWait();
  std::int64_t FloorToStep(double hz) const;
  void Changed();

  IScanPanel& m_panel;
  MemoryBands& m_bands;
  ITimerService& m_timers;

  std::function<void()> m_changed;

  ScanState m_state = ScanState::Idle;
  bool m_paused = false;
  bool m_bandWait = false;
  int m_direction = 0;
  std::int64_t m_scanHz = 0;
  std::int64_t m_stepHz = 20'000;
  Freq10Hz m_stepValue = 0;  // the step in force
  std::chrono::milliseconds m_tickInterval{10};
  int m_current = -1;
  std::array<ScanEntry, kMemorySlotCount> m_table{};
};

}  // namespace tavro
