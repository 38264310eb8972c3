#include "panel/panel_settings.h"

#include <algorithm>
#include <cmath>

#include "panel/panel_types.h"
#include "protocols/mode_table.h"
#include "protocols/number_text.h"

namespace tavro {
namespace {

constexpr std::string_view kS = kDialScanSection;
constexpr std::array<std::string_view, kStepColumns> kStepKeys = {"SEL", "LR", "Wh", "Sc"};
constexpr double kMaxBandWaitSeconds = 60;

std::string Numbered(std::string_view prefix, int n) { return std::string(prefix) + std::to_string(n); }

bool GetBool(const IProfile& p, std::string_view key, bool def) { return p.GetInt(kS, key, def ? 1 : 0) != 0; }
bool WriteBool(IProfile& p, std::string_view key, bool value) { return p.WriteInt(kS, key, value ? 1 : 0); }

// Stored captions are wrapped in quotes to keep their blanks; any number of them may have piled up.
std::string StripQuotes(const std::string& text) {
  const std::size_t first = text.find_first_not_of('"');
  if (first == std::string::npos) return {};
  const std::size_t last = text.find_last_not_of('"');
  return text.substr(first, last - first + 1);
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The texts of this section are frequencies, seconds and mode names: short printable ASCII. A
// value that is not (a file edited by hand or damaged) is not carried from run to run.
constexpr std::size_t kLongestText = 64;
bool IsPlainText(std::string_view text) {
  return text.size() <= kLongestText &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

// The display as the panel will hold it: the stored text's value in the display's own form, so
// the shown text and the panel frequency never disagree and junk is not carried from run to run
// ("nan", a text that is no number, reads as 0 MHz).
std::string DisplayFromStored(std::string_view text) {
  const double units = ParseDecimal(text) * static_cast<double>(kUnitsPerMHz);
  Freq10Hz freq = kMinFreq10Hz;
  if (!std::isfinite(units)) {
    freq = kMinFreq10Hz;
  } else if (units >= static_cast<double>(kMaxFreq10Hz)) {
    freq = kMaxFreq10Hz;
  } else if (units > 0.0) {
    freq = static_cast<Freq10Hz>(std::nearbyint(units));  // halves to even, as the panel's load does
  }
  return FrequencyDisplayText(freq);
}

// A mode button's caption: a name of the mode vocabulary, else none; a button with a name that
// no rig knows would ask every rig for it at start.
std::string ModeCaptionFromStored(const std::string& text) {
  std::string name = TrimText(text);
  return IsModeName(name) ? name : std::string();
}

}  // namespace

std::string NormalizeBandTimer(std::string text) {
  const double value = ParseDecimal(text);
  const double seconds = std::round(value);
  if (!(seconds > 0)) return "0.0";  // also a text that reads as not-a-number
  if (seconds >= kMaxBandWaitSeconds) return "60.0";
  // A wait in range keeps its spelling, unless that is no short plain text: then its value.
  return IsPlainText(text) ? text : FormatFixed(value, 1);
}

DialScanSettings LoadDialScan(const IProfile& p) {
  DialScanSettings s;
  PanelSettings& panel = s.panel;
  MemoryScanControls& scan = s.memoryScan;
  panel.display = DisplayFromStored(StripQuotes(p.GetString(kS, "FDisp", Quoted(panel.display))));
  for (int i = 0; i < kMemoryCount; ++i)
    scan.ticked[static_cast<std::size_t>(i)] = GetBool(p, Numbered("SW", i), scan.ticked[static_cast<std::size_t>(i)]);
  scan.all = GetBool(p, "SW_ALL", scan.all);
  scan.bandWait = GetBool(p, "BandTimerON", scan.bandWait);
  scan.bandWaitText = NormalizeBandTimer(p.GetString(kS, "BandTimer", scan.bandWaitText));
  for (int i = 0; i < kMemoryCount; ++i) {
    std::string caption = StripQuotes(p.GetString(kS, Numbered("M", i), "\"\""));
    scan.captions[static_cast<std::size_t>(i)] = IsPlainText(caption) ? std::move(caption) : std::string();
  }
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
    s.modeCaptions[static_cast<std::size_t>(i)] =
        ModeCaptionFromStored(p.GetString(kS, Numbered("MODE_BTN_STR", i + 1), ""));
  s.modeButtonSel = p.GetInt(kS, "MODE_BTN_SEL", 0);
  return s;
}

bool SaveDialScan(IProfile& p, const DialScanSettings& s) {
  const PanelSettings& panel = s.panel;
  const MemoryScanControls& scan = s.memoryScan;
  // A value the file cannot hold (a line break in a caption) fails its write; the save then
  // fails as a whole, though every other key is still written.
  bool ok = true;
  p.BeginUpdate();
  ok &= p.WriteString(kS, "FDisp", Quoted(panel.display));
  for (int i = 0; i < kMemoryCount; ++i) ok &= WriteBool(p, Numbered("SW", i), scan.ticked[static_cast<std::size_t>(i)]);
  ok &= WriteBool(p, "SW_ALL", scan.all);
  ok &= WriteBool(p, "BandTimerON", scan.bandWait);
  ok &= p.WriteString(kS, "BandTimer", scan.bandWaitText);
  for (int i = 0; i < kMemoryCount; ++i)
    ok &= p.WriteString(kS, Numbered("M", i), Quoted(scan.captions[static_cast<std::size_t>(i)]));
  ok &= WriteBool(p, "Continue", scan.continuous);
  ok &= WriteBool(p, "Outside", panel.followOutside);
  for (std::size_t c = 0; c < kStepKeys.size(); ++c) ok &= p.WriteInt(kS, kStepKeys[c], RowOfSetting(panel.stepRow[c]));
  ok &= WriteBool(p, "Wheel", panel.wheel);
  for (int row = 0; row < kStepRows; ++row)
    ok &= p.WriteInt(kS, Numbered("Angle", row + 1), panel.angle[static_cast<std::size_t>(row)]);
  for (int row = 0; row < kStepRows; ++row)
    ok &= p.WriteInt(kS, Numbered("Int", row + 1), panel.interval[static_cast<std::size_t>(row)]);
  ok &= WriteBool(p, "USBLSB", panel.logSsbAsLsbUsb);
  for (int i = 0; i < kModeButtonCount; ++i)
    ok &= p.WriteString(kS, Numbered("MODE_BTN_STR", i + 1), s.modeCaptions[static_cast<std::size_t>(i)]);
  ok &= p.WriteInt(kS, "MODE_BTN_SEL", s.modeButtonSel);
  return p.EndUpdate() && ok;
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
