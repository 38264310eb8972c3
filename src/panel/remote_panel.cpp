#include "panel/remote_panel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include "protocols/number_text.h"
#include "resources/template103_ids.h"

namespace tavro {

namespace t103 = template103;

namespace {

int RowOf(Freq10Hz step) {
  for (int row = 0; row < kStepRows; ++row)
    if (kRowStep10Hz[static_cast<std::size_t>(row)] == step) return row;
  return -1;
}

}  // namespace

bool ParseStepEdit(std::string_view text, int& value) {
  const NumberStart start = ScanNumberStart(text);
  const bool negative = start.negative;
  std::size_t i = start.digits;
  std::int64_t magnitude = 0;
  std::size_t digits = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++digits) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > std::int64_t{std::numeric_limits<int>::max()} + 1) return false;
  }
  while (i < text.size() && IsCSpace(text[i])) ++i;
  if (digits == 0 || i != text.size()) return false;
  const std::int64_t signedValue = negative ? -magnitude : magnitude;
  if (signedValue > std::numeric_limits<int>::max() || signedValue < std::numeric_limits<int>::min()) return false;
  value = static_cast<int>(signedValue);
  return true;
}

Freq10Hz FreqFromText(std::string_view text) {
  const NumberStart start = ScanNumberStart(text);
  const bool negative = start.negative;
  std::size_t i = start.digits;
  Freq10Hz megahertz = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    megahertz = megahertz * 10 + (text[i] - '0');
    if (megahertz > kMaxFreq10Hz / kUnitsPerMHz) return negative ? kMinFreq10Hz : kMaxFreq10Hz;
  }
  Freq10Hz fraction = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    Freq10Hz scale = kUnitsPerMHz;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
      scale /= 10;  // digits below 10 Hz are dropped
      fraction += (text[i] - '0') * scale;
    }
  }
  if (negative) return kMinFreq10Hz;
  return ClampFreq10Hz(megahertz * kUnitsPerMHz + fraction);
}

CMyProjectDlg::CMyProjectDlg(ITimerService& timers) : m_timers(timers), m_dial(*this) {
  for (int row = 0; row < kStepRows; ++row) {
    m_intervalText[static_cast<std::size_t>(row)] = std::to_string(m_interval[static_cast<std::size_t>(row)]);
    m_angleText[static_cast<std::size_t>(row)] = std::to_string(m_angle[static_cast<std::size_t>(row)]);
  }
}

CMyProjectDlg::~CMyProjectDlg() { Destroy(); }

void CMyProjectDlg::Initialize(const PanelSettings& settings) {
  m_destroyed = false;
  m_displayText = settings.display;
  // The saved text is shown as it was; it is handed on only when the frequency next changes.
  m_panelFreq = ClampFreq10Hz(static_cast<Freq10Hz>(std::llrint(ParseDecimal(settings.display) * kUnitsPerMHz)));
  m_dial.m_freq = m_panelFreq;
  m_followOutsideChecked = settings.followOutside;
  m_dial.m_followOutside = settings.followOutside;
  for (int row = 0; row < kStepRows; ++row) {
    const auto r = static_cast<std::size_t>(row);
    m_angle[r] = settings.angle[r];
    m_interval[r] = settings.interval[r];
    m_angleText[r] = std::to_string(m_angle[r]);
    m_intervalText[r] = std::to_string(m_interval[r]);
  }
  for (int column = 0; column < kStepColumns; ++column) {
    const int row = settings.stepRow[static_cast<std::size_t>(column)];
    SelectStep(static_cast<StepColumn>(column), row >= 0 && row < kStepRows - 1 ? row : kStepRows - 1);
  }
  m_wheelOn = settings.wheel;
  m_logSsbAsLsbUsb = settings.logSsbAsLsbUsb;
  m_step[Index(StepSource::External)] = 1;
  Notify(kDisplayChanged | kDialChanged | kStepTableChanged | kOptionsChanged);
}

void CMyProjectDlg::Destroy() {
  if (m_destroyed) return;
  m_destroyed = true;
  StopRepeatTimers();
}

void CMyProjectDlg::StopRepeatTimers() {
  m_upRepeat = false;
  m_timers.KillTimer(kUpRepeatTimerId);
  m_downRepeat = false;
  m_timers.KillTimer(kDownRepeatTimerId);
}

std::string CMyProjectDlg::FormatFrequency(Freq10Hz value, bool unrounded) const {
  if (!unrounded) {
    Freq10Hz cut = 1;
    switch (m_step[Index(m_stepSource)]) {
      case 10: cut = 10; break;
      case 100: cut = 100; break;
      case 2000: cut = 1000; break;  // a 20 kHz step shows 10 kHz
      case 100000: cut = 100000; break;
      default: break;
    }
    value -= value % cut;
  }
  return FrequencyDisplayText(value);
}

void CMyProjectDlg::RefreshFrequency(bool repaintDial) {
  const std::string text = FormatFrequency(m_panelFreq, m_stepSource == StepSource::External);
  m_dial.m_freq = m_panelFreq;
  if (text == m_lastShownText) return;
  m_lastShownText = text;
  m_displayText = text;
  AskLink(&RigLinkState::currentFreq, text);
  Notify(kDisplayChanged | (repaintDial ? kDialChanged : 0u));
}

void CMyProjectDlg::AskLink(std::string RigLinkState::*item, const std::string& text) {
  if (!m_link) return;
  m_link->*item = text;
  m_link->RequestChange();
}

void CMyProjectDlg::ShowRigState(const std::string& /*freq*/, const std::string& mode) {
  m_stepSource = StepSource::External;
  m_modeButtons.SetLastModeText(mode);
}

void CMyProjectDlg::ShowMode(const std::string& mode) { m_modeButtons.ShowMode(mode); }

const std::string& CMyProjectDlg::CurrentMode() const {
  static const std::string kNone;
  return m_link ? m_link->currentMode : kNone;
}

void CMyProjectDlg::SetFrequencyFromText(const std::string& freq) {
  m_panelFreq = FreqFromText(freq);
  m_dial.m_freq = m_panelFreq;
  RefreshFrequency(false);
}

void CMyProjectDlg::RequestFrequency(Freq10Hz freq) {
  m_stepSource = StepSource::External;
  m_panelFreq = ClampFreq10Hz(freq);
  m_dial.m_freq = m_panelFreq;
  RefreshFrequency(true);
}

int CMyProjectDlg::IntervalOf(Freq10Hz step) const {
  const int row = RowOf(step);
  return row < 0 ? 10 : m_interval[static_cast<std::size_t>(row)];
}

int CMyProjectDlg::AngleOf(Freq10Hz step) const {
  const int row = RowOf(step);
  return row < 0 ? 10 : m_angle[static_cast<std::size_t>(row)];
}

void CMyProjectDlg::StartRepeat(MouseButton button) {
  StopScanForTuning();
  m_stepSource = StepSource::DownUp;
  const std::chrono::milliseconds interval{std::max(IntervalOf(m_step[Index(StepSource::DownUp)]), 1)};
  const auto handler = [this](int id) { OnTimer(id); };
  if (button == MouseButton::Left) {
    DownTick();
    m_downRepeat = true;
    m_timers.SetTimer(kDownRepeatTimerId, interval, handler);
  } else {
    UpTick();
    m_upRepeat = true;
    m_timers.SetTimer(kUpRepeatTimerId, interval, handler);
  }
  m_repeatActive = true;
  Notify(kRepeatChanged);
}

void CMyProjectDlg::UpTick() { Tick(+1); }
void CMyProjectDlg::DownTick() { Tick(-1); }

void CMyProjectDlg::Tick(int direction) {
  const Freq10Hz step = m_step[Index(m_stepSource)];
  // Off-grid values stay off the grid here; only the shown text is cut.
  m_panelFreq = ClampFreq10Hz(m_panelFreq + direction * step);
  m_dial.TurnMark(direction * m_dial.m_anglePerStep);
  Notify(kDialChanged);
  RefreshFrequency(true);
}

void CMyProjectDlg::OnTimer(int timerId) {
  if (timerId == kUpRepeatTimerId) UpTick();
  else if (timerId == kDownRepeatTimerId) DownTick();
}

void CMyProjectDlg::EndRepeat() {
  const bool wasActive = m_repeatActive;
  StopRepeatTimers();
  m_repeatActive = false;
  if (wasActive) Notify(kRepeatChanged);
}

void CMyProjectDlg::OnPointerMoved(bool insideMainWindow) {
  if (m_repeatActive && !m_followOutsideChecked && !insideMainWindow) EndRepeat();
}

void CMyProjectDlg::OnPadPress(MouseButton button) {
  m_dial.m_freq = m_panelFreq;
  Notify(kDialChanged);
  StartRepeat(button);
}

void CMyProjectDlg::OnWheel(int angleDelta, bool panelWindowActive) {
  m_dial.m_freq = m_panelFreq;
  Notify(kDialChanged);
  if (!m_wheelOn || !panelWindowActive || angleDelta == 0) return;
  // A turn back the other way starts afresh rather than first paying off the old remainder.
  if ((m_wheelRemainder > 0 && angleDelta < 0) || (m_wheelRemainder < 0 && angleDelta > 0)) m_wheelRemainder = 0;
  m_wheelRemainder += angleDelta;
  const int notches = m_wheelRemainder / kWheelNotch;
  m_wheelRemainder %= kWheelNotch;
  if (notches == 0) return;
  StopScanForTuning();
  m_stepSource = StepSource::Wheel;
  const Freq10Hz step = m_step[Index(StepSource::Wheel)];
  m_panelFreq = ClampFreq10Hz(m_panelFreq + notches * step);
  m_dial.TurnMark(notches * m_dial.m_anglePerStep);
  RefreshFrequency(true);
  Notify(kDialChanged);
}

void CMyProjectDlg::SelectStep(StepColumn column, int row) {
  if (row < 0 || row >= kStepRows) return;
  m_selectedRow[static_cast<std::size_t>(column)] = row;
  m_step[static_cast<std::size_t>(column)] = kRowStep10Hz[static_cast<std::size_t>(row)];
  ApplyStepSettings();
  Notify(kStepTableChanged);
}

int CMyProjectDlg::ApplyStepSettings() {
  // Read in the dialog's exchange order, intervals before angles; the first edit that is not an
  // integer and the ones after it keep their values.
  int badEdit = 0;
  for (int row = 0; row < kStepRows && badEdit == 0; ++row) {
    int value = 0;
    if (ParseStepEdit(m_intervalText[static_cast<std::size_t>(row)], value)) m_interval[static_cast<std::size_t>(row)] = value;
    else badEdit = t103::kIntervalEdits[static_cast<std::size_t>(row)];
  }
  for (int row = 0; row < kStepRows && badEdit == 0; ++row) {
    int value = 0;
    if (ParseStepEdit(m_angleText[static_cast<std::size_t>(row)], value)) m_angle[static_cast<std::size_t>(row)] = value;
    else badEdit = t103::kAngleEdits[static_cast<std::size_t>(row)];
  }
  for (int row = 0; row < kStepRows; ++row) {
    const auto r = static_cast<std::size_t>(row);
    m_interval[r] = std::clamp(m_interval[r], kMinInterval, kMaxInterval);
    m_angle[r] = std::clamp(m_angle[r], kMinAngle, kMaxAngle);
    m_intervalText[r] = std::to_string(m_interval[r]);
    m_angleText[r] = std::to_string(m_angle[r]);
  }
  UpdateAnglePerStep();
  Notify(kStepTableChanged);
  return badEdit;
}

void CMyProjectDlg::UpdateAnglePerStep() { m_dial.m_anglePerStep = AngleOf(m_step[Index(m_stepSource)]); }

int CMyProjectDlg::OnEnter(int focusedControlId) {
  const auto isStepEdit = [focusedControlId](const auto& ids) {
    return std::find(ids.begin(), ids.end(), focusedControlId) != ids.end();
  };
  if (isStepEdit(t103::kAngleEdits) || isStepEdit(t103::kIntervalEdits)) return ApplyStepSettings();
  return 0;
}

void CMyProjectDlg::OnFollowOutsideClicked(bool checked) {
  m_followOutsideChecked = checked;
  m_dial.m_followOutside = checked;
  Notify(kOptionsChanged);
}

void CMyProjectDlg::OnWheelClicked() {
  m_wheelOn = !m_wheelOn;
  m_wheelRemainder = 0;
  Notify(kOptionsChanged);
}

void CMyProjectDlg::OnLogSsbClicked(bool checked) {
  m_logSsbAsLsbUsb = checked;
  Notify(kOptionsChanged);
}

void CMyProjectDlg::TuneFromDial(Freq10Hz freq) {
  m_panelFreq = ClampFreq10Hz(freq);
  RefreshFrequency(true);
}

void CMyProjectDlg::StopScanForTuning() {
  if (m_scan->Running()) m_scan->StopForTuning();
}

void CMyProjectDlg::Notify(unsigned what) {
  if (m_changed && what != 0) m_changed(what);
}

}  // namespace tavro
