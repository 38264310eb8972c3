#include "memories/memory_scan.h"

#include <cmath>

#include "panel/panel_types.h"
#include "protocols/number_text.h"

namespace tavro {
namespace {

// The scan step and tick interval for the step table's values; any other value scans in 20 kHz
// steps every 10 ms.
struct ScanStepRow {
  int stepValue;  // 10 Hz units, as the step table holds it
  std::int64_t stepHz;
};
constexpr std::array<ScanStepRow, 5> kScanSteps{{
    {1, 10},
    {10, 100},
    {100, 1'000},
    {2'000, 20'000},
    {100'000, 1'000'000},
}};
constexpr std::int64_t kOtherStepHz = 20'000;
constexpr std::chrono::milliseconds kOtherInterval{10};

// The panel's top frequency, 20,000 MHz. A memory beyond it, or at or below 0 Hz, cannot be tuned
// and takes no part in a scan.
constexpr double kHighestPanelHz = static_cast<double>(kMaxFreq10Hz) * 10.0;

bool IsScannableHz(double hz) { return hz > 0.5 && hz <= kHighestPanelHz; }

std::int64_t PanelUnitsFromHz(std::int64_t hz) { return std::llround(static_cast<double>(hz) / 10.0); }

}  // namespace

MemoryScan::MemoryScan(IScanPanel& panel, MemoryBands& bands, ITimerService& timers)
    : m_panel(panel), m_bands(bands), m_timers(timers) {}

MemoryScan::~MemoryScan() { Shutdown(); }

void MemoryScan::Shutdown() {
  m_scanTimerRunning = false;
  m_timers.KillTimer(kScanTimerId);
  m_bandWaitArmed = false;
  m_timers.KillTimer(kBandWaitTimerId);
}

// ---- ScanControl: the only place where Idle, Starting and Scanning change hands --------------

void MemoryScan::ScanControl(bool go) {
  if (!go) {
    // Callers stop only a running scan; stop on an idle one would otherwise start it.
    if (m_state == ScanState::Scanning) Stop();
    return;
  }
  m_panel.SetStepSource(IScanPanel::kStepSourceScan);
  LoadStep();
  switch (m_state) {
    case ScanState::Idle:
      m_direction = 0;
      m_state = ScanState::Starting;
      if (!ScanAdvance()) {
        m_state = ScanState::Idle;
      } else {
        ShowScanFrequency();
        m_state = ScanState::Scanning;
      }
      break;
    case ScanState::Scanning:
      if (!ScanAdvance()) {
        Stop();
        return;
      }
      ShowScanFrequency();
      break;
    case ScanState::Starting:
      // A start is computed in one go and never asks for another step meanwhile.
      break;
  }
  // A nested call from the end of a pass may have changed the state: show what it left.
  ShowScanState();
}

void MemoryScan::StopIfRunning() {
  if (m_state != ScanState::Idle) ScanControl(false);
}

void MemoryScan::Stop() {
  m_scanTimerRunning = false;
  m_timers.KillTimer(kScanTimerId);
  for (int slot = 0; slot < kMemorySlotCount; ++slot) {
    m_panel.SetMemoryBoxEnabled(slot, true);
    m_panel.SetMemoryButtonEnabled(slot, true);
  }
  m_panel.SetAllBoxEnabled(true);
  m_panel.SetScanButtonCaption(kScanButtonIdle);
  m_paused = false;
  m_panel.SetPauseButtonCaption(kPauseButtonPause);
  m_state = ScanState::Idle;
}

void MemoryScan::ShowScanState() {
  const bool scanning = m_state == ScanState::Scanning;
  m_panel.SetScanButtonCaption(scanning ? kScanButtonScanning : kScanButtonIdle);
  if (scanning) {
    m_scanTimerRunning = true;
    m_timers.SetTimer(kScanTimerId, m_tickInterval, [this](int id) { OnTimer(id); });
    // Only the memories being scanned stay clickable, and clicking one of them stops the scan.
    for (int slot = 0; slot < kMemorySlotCount; ++slot)
      m_panel.SetMemoryBoxEnabled(slot, m_panel.MemoryTicked(slot));
  } else {
    for (int slot = 0; slot < kMemorySlotCount; ++slot) m_panel.SetMemoryBoxEnabled(slot, true);
  }
}

void MemoryScan::LoadStep() {
  m_stepValue = m_panel.CurrentStepValue();
  m_stepHz = kOtherStepHz;
  m_tickInterval = kOtherInterval;
  for (const ScanStepRow& row : kScanSteps) {
    if (row.stepValue == m_stepValue) {
      m_stepHz = row.stepHz;
      m_tickInterval = m_panel.StepInterval(m_stepValue);
    }
  }
}

void MemoryScan::ShowScanFrequency() {
  m_panel.SetPanelFreq(PanelUnitsFromHz(m_scanHz));
  m_panel.RefreshFrequency();
}

// ---- ScanAdvance: builds the table on a start, makes one step while scanning -----------------

bool MemoryScan::ScanAdvance() {
  if (m_state != ScanState::Scanning) {
    EndBandWait();
  } else if (m_bandWaitActive) {
    return true;
  }
  switch (m_state) {
    case ScanState::Starting:
      return BeginPass();
    case ScanState::Scanning:
      return StepOnce();
    case ScanState::Idle:
      break;
  }
  return false;
}

bool MemoryScan::BeginPass() {
  for (int slot = 0; slot < kMemorySlotCount; ++slot) {
    ScanEntry& entry = m_table[static_cast<std::size_t>(slot)];
    const std::string caption = m_panel.MemoryCaption(slot);
    entry.freqHz = MemoryTextHz(caption);
    m_bands.FindBand(caption, slot);
    entry.enabled = m_panel.MemoryTicked(slot) && IsScannableHz(entry.freqHz);
    entry.next = -1;
    entry.direction = 0;
  }
  // Each enabled memory points at the next one; the last (and slot 9 always) has none, so a
  // pass needs an enabled memory among slots 0..8 to begin.
  m_current = -1;
  for (int slot = 0; slot < kMemorySlotCount - 1; ++slot) {
    ScanEntry& entry = m_table[static_cast<std::size_t>(slot)];
    if (!entry.enabled) continue;
    if (m_current == -1) m_current = slot;
    for (int later = slot + 1; later < kMemorySlotCount; ++later) {
      const ScanEntry& next = m_table[static_cast<std::size_t>(later)];
      if (!next.enabled) continue;
      entry.next = later;
      entry.direction = next.freqHz > entry.freqHz ? 1 : next.freqHz < entry.freqHz ? -1 : 0;
      break;
    }
  }
  if (m_current == -1) {
    m_state = ScanState::Idle;
    return false;
  }

  const std::int64_t panelBefore = m_panel.PanelFreq();
  const ScanEntry& first = m_table[static_cast<std::size_t>(m_current)];
  m_scanHz = FloorToStep(static_cast<double>(std::llrint(first.freqHz)));
  m_panel.SetPanelFreq(PanelUnitsFromHz(m_scanHz));
  m_state = ScanState::Scanning;
  // Wait when the scan moves the panel into another band. A first memory in no band counts as
  // one band of its own, as between memories: from a panel outside every band there is no wait.
  const int bandBefore = BandOfHz(static_cast<double>(panelBefore) * 10.0);
  if (m_panel.BandWaitTicked() && bandBefore != m_bands.Index(m_current)) {
    StartBandWait();
  } else {
    EndBandWait();
  }
  return true;
}

bool MemoryScan::StepOnce() {
  const int c = m_current;
  const ScanEntry& entry = m_table[static_cast<std::size_t>(c)];
  const int d = entry.direction;
  const int n = entry.next;

  StepKind kind = StepKind::SegmentEnd;
  std::int64_t candidate = 0;
  if ((d == 1 || d == -1) && n >= 0 && n < kMemorySlotCount) {
    const double nextHz = m_table[static_cast<std::size_t>(n)].freqHz;
    candidate = m_scanHz + d * m_stepHz;
    const double candidateHz = static_cast<double>(candidate);
    const bool reaches = d == 1 ? nextHz >= candidateHz : nextHz <= candidateHz;
    // Band indexes compare as numbers: two memories in no band share a "band".
    const bool sameBand = m_bands.Index(n) == m_bands.Index(c);
    if (reaches && sameBand) {
      kind = StepKind::Move;
    } else if (!sameBand) {
      kind = StepKind::Jump;
    }
  }
  if (kind == StepKind::SegmentEnd &&
      (n == -1 || m_table[static_cast<std::size_t>(n)].next == -1)) {
    kind = StepKind::PassOver;
  }

  switch (kind) {
    case StepKind::Move:
      m_scanHz = FloorToStep(static_cast<double>(candidate));
      SetPanelFromScan();
      break;
    case StepKind::Jump:
      m_scanHz = FloorToStep(m_table[static_cast<std::size_t>(n)].freqHz);
      SetPanelFromScan();
      m_current = n;
      if (m_panel.BandWaitTicked()) {
        StartBandWait();
      } else {
        EndBandWait();
      }
      break;
    case StepKind::SegmentEnd:
      // The frequency stays put this tick; the next one works on the following segment.
      m_current = n;
      break;
    case StepKind::PassOver:
      break;
  }
  m_direction = d;
  if (kind != StepKind::PassOver) return true;
  return PassOver();
}

bool MemoryScan::PassOver() {
  if (m_state == ScanState::Scanning && !m_panel.ContinuousTicked()) {
    ScanControl(false);
    return false;
  }
  // Continuous: start again from the first ticked memory, with the boxes and captions as they
  // are now. The caller carries on with whatever state the restart left.
  m_state = ScanState::Idle;
  ScanControl(true);
  return true;
}

void MemoryScan::SetPanelFromScan() {
  std::int64_t units = PanelUnitsFromHz(m_scanHz);
  if (m_stepValue > 0) units -= units % m_stepValue;
  m_panel.SetPanelFreq(units);
}

std::int64_t MemoryScan::FloorToStep(double hz) const {
  const auto whole = static_cast<std::int64_t>(hz);  // fraction dropped
  return whole - whole % m_stepHz;
}

// ---- Band wait, buttons and timers ---------------------------------------------------------

void MemoryScan::StartBandWait() {
  // Seconds as typed, to whole milliseconds rounded half away from zero; text that is not a
  // number, or rounds to nothing, means no wait.
  const double ms = ParseDecimal(m_panel.BandWaitText()) * 1000.0;
  if (!(ms >= 0.5)) return;
  const std::chrono::milliseconds wait =
      ms >= static_cast<double>(kLongestBandWait.count()) ? kLongestBandWait
                                                          : std::chrono::milliseconds(std::llround(ms));
  m_bandWaitActive = true;
  m_bandWaitArmed = false;
  m_timers.KillTimer(kBandWaitTimerId);
  m_bandWaitArmed = true;
  m_timers.SetTimer(kBandWaitTimerId, wait, [this](int id) { OnTimer(id); });
}

void MemoryScan::EndBandWait() {
  m_bandWaitActive = false;
  m_bandWaitArmed = false;
  m_timers.KillTimer(kBandWaitTimerId);
}

void MemoryScan::OnScanButton() {
  m_paused = false;
  m_panel.SetPauseButtonCaption(kPauseButtonPause);
  ScanControl(m_state == ScanState::Idle);
}

void MemoryScan::OnPauseButton() {
  if (m_state != ScanState::Idle && !m_paused) {
    m_panel.SetStepSource(IScanPanel::kStepSourceScan);
    m_panel.SetPauseButtonCaption(kPauseButtonResume);
    m_paused = true;
  } else {
    // Resuming needs nothing else: the tick kept coming and was ignored.
    m_paused = false;
    m_panel.SetPauseButtonCaption(kPauseButtonPause);
  }
}

void MemoryScan::OnBandWaitClicked() {
  if (!m_panel.BandWaitTicked()) EndBandWait();
}

void MemoryScan::OnTimer(int timerId) {
  switch (timerId) {
    case kScanTimerId:
      if (!m_paused && !m_bandWaitActive) ScanControl(true);
      break;
    case kBandWaitTimerId:
      EndBandWait();
      break;
    default:
      break;
  }
}

}  // namespace tavro
