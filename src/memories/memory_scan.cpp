#include "memories/memory_scan.h"

#include <cmath>

#include "panel/step_table.h"
#include "panel/panel_types.h"
#include "protocols/number_text.h"

namespace tavro {
namespace {

// A step that is no row of the step table scans in 20 kHz steps every 10 ms. A row's step is its
// step value in hertz, at the row's interval.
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
  m_changed = nullptr;
  SetState(ScanState::Idle);
  EndBandWait();
}

// ---- The state and what shows it -------------------------------------------------------------

void MemoryScan::SetState(ScanState next) {
  const bool changed = next != m_state || (next == ScanState::Idle && m_paused);
  if (next == ScanState::Idle) {
    // The tick runs only while scanning, and a stop clears the pause.
    m_timers.KillTimer(kScanTimerId);
    m_paused = false;
  }
  m_state = next;
  if (changed) Changed();
}

void MemoryScan::SetPaused(bool paused) {
  if (paused == m_paused) return;
  m_paused = paused;
  Changed();
}

bool MemoryScan::MemoryBoxEnabled(int slot) const {
  return !Running() || m_panel.Controls().ticked.at(static_cast<std::size_t>(slot));
}

void MemoryScan::Changed() {
  if (m_changed) m_changed();
}

// ---- ScanControl: where Idle, Starting and Scanning change hands -----------------------------

void MemoryScan::ScanControl(bool go) {
  if (!go) {
    // Callers stop only a running scan; stop on an idle one would otherwise start it.
    if (m_state == ScanState::Scanning) SetState(ScanState::Idle);
    return;
  }
  m_panel.SetStepSource(StepSource::Scan);
  LoadStep();
  switch (m_state) {
    case ScanState::Idle:
      StartPass();
      break;
    case ScanState::Scanning:
      if (m_bandWait || StepOnce()) {
        ShowScanFrequency();
      } else if (m_panel.Controls().continuous) {
        // Start again from the first ticked memory, with the boxes and captions as they are now.
        SetState(ScanState::Idle);
        StartPass();
      } else {
        SetState(ScanState::Idle);
      }
      break;
    case ScanState::Starting:
      // A start is computed in one go and never asks for another step meanwhile.
      break;
  }
  // Every step arms the tick again, with the interval of the step now in force.
  if (m_state == ScanState::Scanning)
    m_timers.SetTimer(kScanTimerId, m_tickInterval, [this](int id) { OnTimer(id); });
}

void MemoryScan::StopIfRunning() {
  if (m_state != ScanState::Idle) ScanControl(false);
}

void MemoryScan::StartPass() {
  m_direction = 0;
  SetState(ScanState::Starting);
  // A start ends a band wait left over from the last scan.
  EndBandWait();
  if (!BeginPass()) {
    SetState(ScanState::Idle);
    return;
  }
  ShowScanFrequency();
  SetState(ScanState::Scanning);
}

void MemoryScan::LoadStep() {
  m_stepValue = m_panel.Step10Hz();
  const bool tableRow = RowOfStep(m_stepValue).has_value();
  m_stepHz = tableRow ? m_stepValue * 10 : kOtherStepHz;
  m_tickInterval = tableRow ? m_panel.StepInterval(m_stepValue) : kOtherInterval;
}

void MemoryScan::ShowScanFrequency() {
  m_panel.SetPanelFreq(PanelUnitsFromHz(m_scanHz));
  m_panel.RefreshFrequency();
}

// ---- A pass: the table built at a start, one step per tick ----------------------------------

bool MemoryScan::BeginPass() {
  const MemoryScanControls& controls = m_panel.Controls();
  for (int slot = 0; slot < kMemorySlotCount; ++slot) {
    const auto s = static_cast<std::size_t>(slot);
    ScanEntry& entry = m_table[s];
    const std::string& caption = controls.captions[s];
    entry.freqHz = MemoryTextHz(caption);
    m_bands.FindBand(caption, slot);
    entry.enabled = controls.ticked[s] && IsScannableHz(entry.freqHz);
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
  if (m_current == -1) return false;

  const std::int64_t panelBefore = m_panel.PanelFreq();
  const ScanEntry& first = m_table[static_cast<std::size_t>(m_current)];
  m_scanHz = FloorToStep(static_cast<double>(std::llrint(first.freqHz)));
  m_panel.SetPanelFreq(PanelUnitsFromHz(m_scanHz));
  // Wait when the scan moves the panel into another band. A first memory in no band counts as
  // one band of its own, as between memories: from a panel outside every band there is no wait.
  const int bandBefore = BandOfHz(static_cast<double>(panelBefore) * 10.0);
  if (controls.bandWait && bandBefore != m_bands.Index(m_current)) {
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
      if (m_panel.Controls().bandWait) {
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
  return kind != StepKind::PassOver;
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
  const double ms = ParseDecimal(m_panel.Controls().bandWaitText) * 1000.0;
  if (!(ms >= 0.5)) return;
  const std::chrono::milliseconds wait =
      ms >= static_cast<double>(kLongestBandWait.count()) ? kLongestBandWait
                                                          : std::chrono::milliseconds(std::llround(ms));
  m_timers.KillTimer(kBandWaitTimerId);
  m_timers.SetTimer(kBandWaitTimerId, wait, [this](int id) { OnTimer(id); });
  if (!m_bandWait) {
    m_bandWait = true;
    Changed();
  }
}

void MemoryScan::EndBandWait() {
  m_timers.KillTimer(kBandWaitTimerId);
  if (m_bandWait) {
    m_bandWait = false;
    Changed();
  }
}

void MemoryScan::OnScanButton() {
  SetPaused(false);
  ScanControl(m_state == ScanState::Idle);
}

void MemoryScan::OnPauseButton() {
  if (m_state != ScanState::Idle && !m_paused) {
    m_panel.SetStepSource(StepSource::Scan);
    SetPaused(true);
  } else {
    // Resuming needs nothing else: the tick kept coming and was ignored.
    SetPaused(false);
  }
}

void MemoryScan::OnBandWaitClicked(bool checked) {
  if (!checked) EndBandWait();
}

void MemoryScan::OnTimer(int timerId) {
  switch (timerId) {
    case kScanTimerId:
      if (!m_paused && !m_bandWait) ScanControl(true);
      break;
    case kBandWaitTimerId:
      EndBandWait();
      break;
    default:
      break;
  }
}

}  // namespace tavro
