#include "panel/panel_settings.h"

#include <cmath>

#include "protocols/number_text.h"

namespace tavro {
namespace {

constexpr std::string_view kS = kDialScanSection;
constexpr std::array<std::string_view, kStepColumns> kStepKeys = {"SEL", "LR", "Wh", "Sc"};
constexpr double kMaxBandWaitSeconds = 60;

std::string Numbered(std::string_view prefix, int n) { return std::string(prefix) + std::to_string(n); }

bool GetBool(const IProfile& p, std::string_view key, bool def) { return p.GetInt(kS, key, def ? 1 : 0) != 0; }
void WriteBool(IProfile& p, std::string_view key, bool value) { p.WriteInt(kS, key, value ? 1 : 0); }

// Stored captions are wrapped in quotes to keep their blanks; any number of them may have piled up.
std::string StripQuotes(const std::string& text) {
  const std::size_t first = text.find_first_not_of('"');
  if (first == std::string::npos) return {};
  const std::size_t last = text.find_last_not_of('"');
  return text.substr(first, last - first + 1);
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

std::string NormalizeBandTimer(std::string text) {
  const double seconds = std::round(ParseDecimal(text));
  if (!(seconds > 0)) return "0.0";  // also a text that reads as not-a-number
  if (seconds >= kMaxBandWaitSeconds) return "60.0";
  return text;
}

DialScanSettings LoadDialScan(const IProfile& p) {
  DialScanSettings s;
  PanelSettings& panel = s.panel;
  MemoryScanControls& scan = s.memoryScan;
  panel.display = StripQuotes(p.GetString(kS, "FDisp", Quoted(panel.display)));
  for (int i = 0; i < kMemoryCount; ++i)
    scan.ticked[static_cast<std::size_t>(i)] = GetBool(p, Numbered("SW", i), scan.ticked[static_cast<std::size_t>(i)]);
  scan.all = GetBool(p, "SW_ALL", scan.all);
  scan.bandWait = GetBool(p, "BandTimerON", scan.bandWait);
  scan.bandWaitText = NormalizeBandTimer(p.GetString(kS, "BandTimer", scan.bandWaitText));
  for (int i = 0; i < kMemoryCount; ++i)
    scan.captions[static_cast<std::size_t>(i)] = StripQuotes(p.GetString(kS, Numbered("M", i), "\"\""));
  scan.continuous = GetBool(p, "Continue", scan.continuous);
  panel.followOutside = GetBool(p, "Outside", panel.followOutside);
  for (int row = 0; row < kStepRows; ++row) {
    const auto r = static_cast<std::size_t>(row);
    panel.angle[r] = p.GetInt(kS, Numbered("Angle", row + 1), panel.angle[r]);
  }
  for (int row = 0; row < kStepRows; ++row) {
    const auto r = static_cast<std::size_t>(row);
    panel.interval[r] = p.GetInt(kS, Numbered("Int", row + 1), panel.interval[r]);
  }
  for (std::size_t c = 0; c < kStepKeys.size(); ++c) panel.stepRow[c] = p.GetInt(kS, kStepKeys[c], panel.stepRow[c]);
  panel.wheel = GetBool(p, "Wheel", panel.wheel);
  panel.logSsbAsLsbUsb = GetBool(p, "USBLSB", panel.logSsbAsLsbUsb);
  for (int i = 0; i < kModeButtonCount; ++i)
    s.modeCaptions[static_cast<std::size_t>(i)] = p.GetString(kS, Numbered("MODE_BTN_STR", i + 1), "");
  s.modeButtonSel = p.GetInt(kS, "MODE_BTN_SEL", 0);
  return s;
}

bool SaveDialScan(IProfile& p, const DialScanSettings& s) {
  const PanelSettings& panel = s.panel;
  const MemoryScanControls& scan = s.memoryScan;
  p.BeginUpdate();
  p.WriteString(kS, "FDisp", Quoted(panel.display));
  for (int i = 0; i < kMemoryCount; ++i) WriteBool(p, Numbered("SW", i), scan.ticked[static_cast<std::size_t>(i)]);
  WriteBool(p, "SW_ALL", scan.all);
  WriteBool(p, "BandTimerON", scan.bandWait);
  p.WriteString(kS, "BandTimer", scan.bandWaitText);
  for (int i = 0; i < kMemoryCount; ++i)
    p.WriteString(kS, Numbered("M", i), Quoted(scan.captions[static_cast<std::size_t>(i)]));
  WriteBool(p, "Continue", scan.continuous);
  WriteBool(p, "Outside", panel.followOutside);
  for (std::size_t c = 0; c < kStepKeys.size(); ++c) p.WriteInt(kS, kStepKeys[c], RowOfSetting(panel.stepRow[c]));
  WriteBool(p, "Wheel", panel.wheel);
  for (int row = 0; row < kStepRows; ++row)
    p.WriteInt(kS, Numbered("Angle", row + 1), panel.angle[static_cast<std::size_t>(row)]);
  for (int row = 0; row < kStepRows; ++row)
    p.WriteInt(kS, Numbered("Int", row + 1), panel.interval[static_cast<std::size_t>(row)]);
  WriteBool(p, "USBLSB", panel.logSsbAsLsbUsb);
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

void LoadPanelSettings(CMyProjectDlg& panel, const IProfile& profile) {
  const DialScanSettings s = LoadDialScan(profile);
  panel.Initialize(s.panel);
  panel.MemoryScan() = s.memoryScan;
  RestoreModeButtons(panel.ModeButtons(), s);
}

DialScanSettings CurrentPanelSettings(const CMyProjectDlg& panel) {
  DialScanSettings s;
  s.panel = panel.CurrentSettings();
  s.memoryScan = panel.MemoryScan();
  const CModeButtons& buttons = panel.ModeButtons();
  for (int i = 0; i < kModeButtonCount; ++i) s.modeCaptions[static_cast<std::size_t>(i)] = buttons.Caption(i);
  s.modeButtonSel = buttons.LitPositionToSave();
  return s;
}

bool SavePanelSettings(const CMyProjectDlg& panel, IProfile& profile) {
  return SaveDialScan(profile, CurrentPanelSettings(panel));
}

}  // namespace tavro
