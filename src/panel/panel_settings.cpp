#include "panel/panel_settings.h"

#include <algorithm>
#include <cmath>

#include "protocols/number_text.h"

namespace tavro {
namespace {

constexpr std::string_view kS = kDialScanSection;
constexpr std::array<std::string_view, kStepColumnCount> kStepKeys = {"SEL", "LR", "Wh", "Sc"};
constexpr double kPanelUnitsPerMHz = 100000.0;
constexpr long kMaxBandWaitSeconds = 60;

std::string Numbered(std::string_view prefix, int n) { return std::string(prefix) + std::to_string(n); }

bool GetBool(const IProfile& p, std::string_view key, bool def) { return p.GetInt(kS, key, def ? 1 : 0) != 0; }
void WriteBool(IProfile& p, std::string_view key, bool value) { p.WriteInt(kS, key, value ? 1 : 0); }

// Stored captions are wrapped in quotes to keep their blanks; any number of them may have piled up.
std::string StripQuotes(std::string text) {
  const std::size_t first = text.find_first_not_of('"');
  if (first == std::string::npos) return {};
  const std::size_t last = text.find_last_not_of('"');
  return text.substr(first, last - first + 1);
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

StepColumn ColumnWithRow(int row) {
  StepColumn column{};
  column[static_cast<std::size_t>(row)] = true;
  return column;
}

}  // namespace

int ClampAngle(int tenthsOfDegree) { return std::clamp(tenthsOfDegree, kMinAngle, kMaxAngle); }
int ClampInterval(int ms) { return std::clamp(ms, kMinIntervalMs, kMaxIntervalMs); }

int StepRowFromSetting(int value) { return value >= 0 && value <= 3 ? value : kStepRowCount - 1; }

int StepSettingOf(const StepColumn& column) {
  // The 1 MHz box is never looked at: a column with none of the others ticked is stored as 4.
  for (int row = 0; row < kStepRowCount - 1; ++row)
    if (column[static_cast<std::size_t>(row)]) return row;
  return kStepRowCount - 1;
}

int TickedRow(const StepColumn& column) { return StepRowFromSetting(StepSettingOf(column)); }

std::int64_t PanelFreqFromDisplay(std::string_view text) {
  const double units = std::nearbyint(ParseDecimal(text) * kPanelUnitsPerMHz);
  if (!(units > 0)) return 0;  // also a text that reads as not-a-number
  if (units >= static_cast<double>(kMaxPanelFreq10Hz)) return kMaxPanelFreq10Hz;
  return static_cast<std::int64_t>(units);
}

std::string NormalizeBandTimer(std::string text) {
  const double seconds = std::round(ParseDecimal(text));
  if (!(seconds > 0)) return "0.0";
  if (seconds >= kMaxBandWaitSeconds) return "60.0";
  return text;
}

DialScanSettings LoadDialScan(const IProfile& p) {
  DialScanSettings s;
  s.freqDisplay = StripQuotes(p.GetString(kS, "FDisp", Quoted(s.freqDisplay)));
  for (int i = 0; i < kMemoryCount; ++i)
    s.scanMember[static_cast<std::size_t>(i)] = GetBool(p, Numbered("SW", i), false);
  s.scanAll = GetBool(p, "SW_ALL", false);
  s.bandTimerOn = GetBool(p, "BandTimerON", false);
  s.bandTimer = NormalizeBandTimer(p.GetString(kS, "BandTimer", s.bandTimer));
  for (int i = 0; i < kMemoryCount; ++i)
    s.memories[static_cast<std::size_t>(i)] = StripQuotes(p.GetString(kS, Numbered("M", i), "\"\""));
  s.continueScan = GetBool(p, "Continue", false);
  s.followOutside = GetBool(p, "Outside", false);
  for (int row = 0; row < kStepRowCount; ++row) {
    const auto r = static_cast<std::size_t>(row);
    s.angle[r] = p.GetInt(kS, Numbered("Angle", row + 1), s.angle[r]);
  }
  for (int row = 0; row < kStepRowCount; ++row) {
    const auto r = static_cast<std::size_t>(row);
    s.interval[r] = p.GetInt(kS, Numbered("Int", row + 1), s.interval[r]);
  }
  for (std::size_t c = 0; c < kStepKeys.size(); ++c)
    s.steps[c] = ColumnWithRow(StepRowFromSetting(p.GetInt(kS, kStepKeys[c], 1)));
  s.wheel = GetBool(p, "Wheel", true);
  s.logSsbAsLsbUsb = GetBool(p, "USBLSB", true);
  for (int i = 0; i < kModeButtonCount; ++i)
    s.modeCaptions[static_cast<std::size_t>(i)] = p.GetString(kS, Numbered("MODE_BTN_STR", i + 1), "");
  s.modeButtonSel = p.GetInt(kS, "MODE_BTN_SEL", 0);
  return s;
}

bool SaveDialScan(IProfile& p, const DialScanSettings& s) {
  p.BeginUpdate();
  p.WriteString(kS, "FDisp", Quoted(s.freqDisplay));
  for (int i = 0; i < kMemoryCount; ++i) WriteBool(p, Numbered("SW", i), s.scanMember[static_cast<std::size_t>(i)]);
  WriteBool(p, "SW_ALL", s.scanAll);
  WriteBool(p, "BandTimerON", s.bandTimerOn);
  p.WriteString(kS, "BandTimer", s.bandTimer);
  for (int i = 0; i < kMemoryCount; ++i)
    p.WriteString(kS, Numbered("M", i), Quoted(s.memories[static_cast<std::size_t>(i)]));
  WriteBool(p, "Continue", s.continueScan);
  WriteBool(p, "Outside", s.followOutside);
  for (std::size_t c = 0; c < kStepKeys.size(); ++c) p.WriteInt(kS, kStepKeys[c], StepSettingOf(s.steps[c]));
  WriteBool(p, "Wheel", s.wheel);
  for (int row = 0; row < kStepRowCount; ++row)
    p.WriteInt(kS, Numbered("Angle", row + 1), s.angle[static_cast<std::size_t>(row)]);
  for (int row = 0; row < kStepRowCount; ++row)
    p.WriteInt(kS, Numbered("Int", row + 1), s.interval[static_cast<std::size_t>(row)]);
  WriteBool(p, "USBLSB", s.logSsbAsLsbUsb);
  for (int i = 0; i < kModeButtonCount; ++i)
    p.WriteString(kS, Numbered("MODE_BTN_STR", i + 1), s.modeCaptions[static_cast<std::size_t>(i)]);
  p.WriteInt(kS, "MODE_BTN_SEL", s.modeButtonSel);
  return p.EndUpdate();
}

void RestoreModeButtons(CModeButtons& buttons, const DialScanSettings& settings) {
  for (int i = 0; i < kModeButtonCount; ++i)
    buttons.SetCaption(i, settings.modeCaptions[static_cast<std::size_t>(i)]);
  if (settings.modeButtonSel >= 0 && settings.modeButtonSel < kModeButtonCount)
    buttons.SelectModeButton(settings.modeButtonSel);
}

void KeepModeButtons(const CModeButtons& buttons, DialScanSettings& settings) {
  for (int i = 0; i < kModeButtonCount; ++i)
    settings.modeCaptions[static_cast<std::size_t>(i)] = buttons.Caption(i);
  settings.modeButtonSel = buttons.LitPositionToSave();
}

}  // namespace tavro
