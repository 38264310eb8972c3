#pragma once
// The memory scan: walks the panel frequency through the ticked memories in slot order. Two
// neighbouring ticked memories in one band form a segment, scanned one step per tick of timer 152;
// a memory in another band is jumped to, optionally followed by a band wait on timer 154. At the
// end of the list the scan stops, or starts again with "連続".
//
// States and what moves between them (all of it in ScanControl, ScanAdvance and the handlers
// beside them in memory_scan.cpp):
//
//   state     | event                                  | result
//   ----------+----------------------------------------+--------------------------------------------
//   Idle      | ScanControl(go) (1223, a stray 152)    | Starting: the table is built from the boxes
//   Starting  | a ticked memory among slots 0..8       | Scanning at the first one (band wait maybe)
//   Starting  | none                                   | Idle
//   Scanning  | ScanControl(go) (tick 152)             | one step: move, segment end, jump (+ wait)
//   Scanning  | pass over, "連続" clear                 | Idle, through a nested ScanControl(stop)
//   Scanning  | pass over, "連続" ticked                | Idle then at once Starting, through a nested
//            |                                        | ScanControl(go); the outer call finishes on
//            |                                        | whatever state that left
//   Scanning  | ScanControl(stop): 1223, memory boxes, | Idle (Stop); a running band wait is left to
//            | "全", Ctrl+click on a ticked memory,    | expire
//            | the operator tuning                    |
//
// Sub-states of Scanning that only hold the tick back: paused (1252, cleared by Stop and by 1223)
// and band wait (ended by timer 154, by unticking 1254 or by the next start).

#include <array>
#include <chrono>
#include <cstdint>

#include "memories/band_table.h"
#include "memories/scan_panel.h"
#include "panel/panel_scan.h"
#include "platform/timers.h"

namespace tavro {

inline constexpr int kScanTimerId = 152;
inline constexpr int kBandWaitTimerId = 154;
inline constexpr std::chrono::milliseconds kLongestBandWait{60'000};

inline constexpr char kScanButtonIdle[] = "ｽｷｬﾝ開始";
inline constexpr char kScanButtonScanning[] = "ｽｷｬﾝ中";
inline constexpr char kPauseButtonPause[] = "一時停止";
inline constexpr char kPauseButtonResume[] = "再開";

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

  // What the panel and, through it, the poll cycle read: timer 152 armed for the scan, and the
  // direction (+1, -1, 0) of the segment last worked on. Every tuning action of the operator
  // stops the scan.
  bool Running() const override { return m_scanTimerRunning; }
  int Direction() const override { return m_direction; }
  void StopForTuning() override { StopIfRunning(); }

  // 1223 "ｽｷｬﾝ開始": start or stop. 1252 "一時停止": pause or resume. 1254 clicked by the user.
  void OnScanButton();
  void OnPauseButton();
  void OnBandWaitClicked();
  // Timers 152 (scan tick) and 154 (band wait over).
  void OnTimer(int timerId);
  // The panel is going away: the tick and the band wait end without touching the controls.
  void Shutdown();

  ScanState State() const { return m_state; }
  bool Paused() const { return m_paused; }
  bool BandWaitActive() const { return m_bandWaitActive; }
  bool BandWaitArmed() const { return m_bandWaitArmed; }
  std::int64_t ScanHz() const { return m_scanHz; }
  std::int64_t StepHz() const { return m_stepHz; }
  int CurrentEntry() const { return m_current; }
  const std::array<ScanEntry, kMemorySlotCount>& Table() const { return m_table; }

 private:
  enum class StepKind { Move, Jump, SegmentEnd, PassOver };

  bool ScanAdvance();
  bool BeginPass();
  bool StepOnce();
  bool PassOver();
  void Stop();
  void LoadStep();
  void ShowScanFrequency();
  void ShowScanState();
  void SetPanelFromScan();
  void StartBandWait();
  void EndBandWait();
  std::int64_t FloorToStep(double hz) const;

  IScanPanel& m_panel;
  MemoryBands& m_bands;
  ITimerService& m_timers;

  ScanState m_state = ScanState::Idle;
  bool m_paused = false;
  bool m_bandWaitActive = false;
  bool m_bandWaitArmed = false;
  bool m_scanTimerRunning = false;
  int m_direction = 0;
  std::int64_t m_scanHz = 0;
  std::int64_t m_stepHz = 20'000;
  int m_stepValue = 0;  // the step table entry in force, 10 Hz units
  std::chrono::milliseconds m_tickInterval{10};
  int m_current = -1;
  std::array<ScanEntry, kMemorySlotCount> m_table{};
};

}  // namespace tavro
