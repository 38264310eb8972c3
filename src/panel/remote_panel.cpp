/*
 * Keeps one panel frequency, counted in 10 Hz units, and passes tuning from the wheel, repeat,
 * dial, rig link and outside requests through ShowFrequency. That updates the dial and the text
 * and, when the text changed, tells the view and normally writes a request into the link.
 * m_stepSource decides both how far a repeat tick moves and how coarsely the text is cut, so it
 * has to be set before the frequency is stepped or shown.
 */
#include "panel/remote_panel.h"

#include <cmath>

#include "protocols/number_text.h"

namespace tavro {

namespace {

// The panel frequency of a saved display text: its decimal value in MHz taken to the nearest
// 10 Hz (halves to even), clamped to the panel's range. A text that is no number gives 0.
Freq10Hz FreqFromSavedText(std::string_view text) {
  return ClampFreq10Hz(static_cast<Freq10Hz>(std::llrint(ParseDecimal(text) * kUnitsPerMHz)));
}

}  // namespace

CMyProjectDlg::CMyProjectDlg(ITimerService& timers) : CMyProjectDlg(timers, PanelSettings{}) {}

CMyProjectDlg::CMyProjectDlg(ITimerService& timers, const PanelSettings& start)
    : m_dial(*this),
      m_panelFreq(FreqFromSavedText(start.display)),
      m_steps(start.angle, start.interval, start.stepRow),
      m_repeat(timers, [this](int direction) { Tick(direction); }),
      m_options{start.wheel, start.logSsbAsLsbUsb},
      m_display(start.display) {
  Load(start);
}

CMyProjectDlg::~CMyProjectDlg() { Destroy(); }

void CMyProjectDlg::Initialize(const PanelSettings& settings) {
  // Without this, a Destroy after a second start-up would return early and leave the repeat timers
  // running.
  m_destroyed = false;
  Load(settings);
  Notify(kDisplayChanged | kDialChanged | kStepTableChanged | kOptionsChanged);
}

void CMyProjectDlg::Load(const PanelSettings& settings) {
  // The saved text is shown as it was; it is handed on only when the frequency next changes.
  m_display.ShowSaved(settings.display);
  m_panelFreq = FreqFromSavedText(settings.display);
  SyncDial();
  m_dial.SetFollowOutside(settings.followOutside);
  m_steps = StepTable(settings.angle, settings.interval, settings.stepRow);
  // The table takes the stored numbers as they are; Apply brings them into range, an angle of 5000
  // becoming 3600, before the dial gets its angle per step.
  m_steps.Apply();
  UpdateAnglePerStep();
  m_options = {settings.wheel, settings.logSsbAsLsbUsb};
}

PanelSettings CMyProjectDlg::CurrentSettings() const {
  PanelSettings s;
  // The shown text is saved, not m_panelFreq, so digits cut from the display are gone after a
  // reload: 710,025 shown on the 1 kHz row comes back as 710,000.
  s.display = DisplayText();
  s.followOutside = m_dial.FollowOutside();
  for (int row = 0; row < kStepRows; ++row) {
    s.angle[static_cast<std::size_t>(row)] = m_steps.Angle(row);
    s.interval[static_cast<std::size_t>(row)] = m_steps.Interval(row);
  }
  for (const StepColumn column : kAllStepColumns)
    s.stepRow[static_cast<std::size_t>(column)] = m_steps.SelectedRow(column);
  s.wheel = m_options.wheel;
  s.logSsbAsLsbUsb = m_options.logSsbAsLsbUsb;
  return s;
}

void CMyProjectDlg::Destroy() {
  if (m_destroyed) return;
  m_destroyed = true;
  m_repeat.StopTimers();
}

Freq10Hz CMyProjectDlg::Step10Hz(StepSource source) const {
  const std::optional<StepColumn> column = ColumnOf(source);
  // News from elsewhere is kept to the last 10 Hz.
  return column ? m_steps.Step10Hz(*column) : 1;
}

std::string CMyProjectDlg::FormatFrequency(Freq10Hz value, bool unrounded) const {
  return ShownFrequencyText(value, unrounded ? 1 : Step10Hz(m_stepSource));
}

void CMyProjectDlg::RefreshFrequency(bool repaintDial) { ShowFrequency(repaintDial, true); }

void CMyProjectDlg::ShowFrequency(bool repaintDial, bool ask) {
  const std::string text = FormatFrequency(m_panelFreq, m_stepSource == StepSource::External);
  // The dial is synced before the early return because a change can be too small to show: on the 1
  // kHz row 710,025 and 710,099 both read 7.100000.
  SyncDial();
  if (!m_display.Show(text)) return;
  if (ask) AskLink(&RigLinkState::currentFreq, text);
  Notify(kDisplayChanged | (repaintDial ? kDialChanged : 0u));
}

void CMyProjectDlg::AskLink(std::string RigLinkState::*item, const std::string& text) {
  if (!m_link) return;
  m_link->*item = text;
  m_link->RequestChange();
}

void CMyProjectDlg::ShowRigState(const std::string& /*freq*/, const std::string& mode) {
  // With the source External, a SetFrequencyFromText that follows shows the frequency to the last
  // 10 Hz instead of cutting it by the operator's step.
  m_stepSource = StepSource::External;
  m_modeButtons.SetLastModeText(mode);
}

void CMyProjectDlg::ShowMode(const std::string& mode) { m_modeButtons.ShowMode(mode); }

const std::string& CMyProjectDlg::CurrentMode() const {
  // The function returns a reference, so the empty answer needs a string that outlives the call.
  static const std::string kNone;
  return m_link ? m_link->currentMode : kNone;
}

void CMyProjectDlg::SetFrequencyFromText(const std::string& freq) {
  m_panelFreq = FreqFromText(freq);
  const double mhz = ParseDecimal(TrimText(freq));
  constexpr double kMostMHz = static_cast<double>(kMaxFreq10Hz / kUnitsPerMHz);
  if (mhz >= 0.0 && mhz <= kMostMHz) {
    // The notice text doubles as the flag that a refusal stands, so it is read before it is
    // emptied.
    const bool cleared = !m_rangeNotice.empty();
    m_rangeNotice.clear();
    m_rangeRefused.clear();
    m_rangeShown.clear();
    RefreshFrequency(false);
    if (cleared && m_rangeCleared) m_rangeCleared();
    return;
  }
  // The nearest end of the range is shown, but handed on it would come back as the panel's own
  // news and retune every rig, the read rig included, to a value nobody chose.
  ShowFrequency(false, false);
  // If 24004.1 was refused and 25000 follows, the notice still names 24004.1 and the listener is
  // not called again.
  if (!m_rangeNotice.empty()) return;
  m_rangeRefused = TrimText(freq);
  m_rangeShown = TrimText(m_display.Text());
  m_rangeNotice = m_rangeRefused + " MHz is beyond the panel (0 to " + std::to_string(kMaxFreq10Hz / kUnitsPerMHz) +
                  " MHz); it shows " + m_rangeShown;
  if (m_rangeListener) m_rangeListener(m_rangeNotice);
}

void CMyProjectDlg::RequestFrequency(Freq10Hz freq) {
  m_stepSource = StepSource::External;
  m_panelFreq = ClampFreq10Hz(freq);
  RefreshFrequency(true);
}

void CMyProjectDlg::RequestModeFromOutside(const std::string& mode) {
  AskLink(&RigLinkState::currentMode, mode);
  ShowMode(mode);
}

void CMyProjectDlg::StartRepeat(MouseButton button) {
  StopScanForTuning();
  // Set before Start, which makes its first step at once through Tick and would otherwise use the
  // previous source's step. With the default settings the step is 100 Hz and the interval 50 ms.
  m_stepSource = StepSource::DownUp;
  m_repeat.Start(button, std::chrono::milliseconds{m_steps.IntervalOf(Step10Hz(StepSource::DownUp))});
  Notify(kRepeatChanged);
}

// From 710,025 an Up step of 100 Hz gives 710,035, shown as 7.100300.
void CMyProjectDlg::Tick(int direction) {
  // Off-grid values stay off the grid here; only the shown text is cut.
  m_panelFreq = ClampFreq10Hz(m_panelFreq + direction * Step10Hz(m_stepSource));
  m_dial.TurnMark(direction * m_dial.AnglePerStep());
  // The mark has turned even when the text stays the same, as at an end of the range, where
  // RefreshFrequency tells the view nothing.
  Notify(kDialChanged);
  RefreshFrequency(true);
}

void CMyProjectDlg::EndRepeat() {
  if (m_repeat.End()) Notify(kRepeatChanged);
}

void CMyProjectDlg::OnPointerMoved(bool insideMainWindow) {
  if (m_repeat.Active() && !FollowOutsideChecked() && !insideMainWindow) EndRepeat();
}

void CMyProjectDlg::OnPadPress(MouseButton button) {
  SyncDial();
  Notify(kDialChanged);
  StartRepeat(button);
}

void CMyProjectDlg::OnWheel(int angleDelta, bool panelWindowActive) {
  SyncDial();
  Notify(kDialChanged);
  if (!m_options.wheel || !panelWindowActive || angleDelta == 0) return;
  const int notches = m_wheel.Add(angleDelta);
  if (notches == 0) return;
  // Only a whole notch stops the scan: a first delta of 60 leaves it running, a second one
  // completes the notch.
  StopScanForTuning();
  m_stepSource = StepSource::Wheel;
  m_panelFreq = ClampFreq10Hz(m_panelFreq + notches * Step10Hz(StepSource::Wheel));
  m_dial.TurnMark(notches * m_dial.AnglePerStep());
  RefreshFrequency(true);
  Notify(kDialChanged);
}

void CMyProjectDlg::SelectStep(StepColumn column, int row) {
  if (!m_steps.Select(column, row)) return;
  ApplyStepSettings();
  Notify(kStepTableChanged);
}

int CMyProjectDlg::ApplyStepSettings() {
  const int badEdit = m_steps.Apply();
  UpdateAnglePerStep();
  Notify(kStepTableChanged);
  return badEdit;
}

void CMyProjectDlg::UpdateAnglePerStep() { m_dial.SetAnglePerStep(m_steps.AngleOf(Step10Hz(m_stepSource))); }

int CMyProjectDlg::OnEnter(int focusedControlId) { return IsStepEdit(focusedControlId) ? ApplyStepSettings() : 0; }

void CMyProjectDlg::OnFollowOutsideClicked(bool checked) {
  m_dial.SetFollowOutside(checked);
  Notify(kOptionsChanged);
}

void CMyProjectDlg::OnWheelClicked() {
  m_options.wheel = !m_options.wheel;
  m_wheel.Reset();
  Notify(kOptionsChanged);
}

void CMyProjectDlg::OnLogSsbClicked(bool checked) {
  m_options.logSsbAsLsbUsb = checked;
  Notify(kOptionsChanged);
}

void CMyProjectDlg::AttachMemoryControls(MemoryScanControls* controls) {
  MemoryScanControls* next = controls ? controls : &m_ownMemoryScan;
  // The values are copied before the pointer moves, so the settings in force survive the switch.
  // The controls handed in must stay alive until others, or nullptr, are attached.
  if (next != m_memoryScan) *next = *m_memoryScan;
  m_memoryScan = next;
}

void CMyProjectDlg::TuneFromDial(Freq10Hz freq) {
  m_panelFreq = ClampFreq10Hz(freq);
  RefreshFrequency(true);
}

void CMyProjectDlg::StopScanForTuning() {
  // m_scan is never null, since AttachScan puts m_noScan in place of nullptr.
  if (m_scan->Running()) m_scan->StopForTuning();
}

void CMyProjectDlg::Notify(unsigned what) {
  if (m_changed && what != 0) m_changed(what);
}

}  // namespace tavro
