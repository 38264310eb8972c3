#pragma once
// The remote panel's settings: section "DialScan" of the settings file, loaded once when the
// panel starts and saved once when it closes. DialScanSettings holds the state of every control
// the section keeps, in the form the controls show it; LoadDialScan and SaveDialScan turn it into
// keys and back with the value forms stored files use.

#include <array>
#include <string>
#include <string_view>

#include "panel/memory_scan_controls.h"
#include "panel/mode_buttons.h"
#include "panel/remote_panel.h"
#include "platform/profile.h"

namespace tavro {

inline constexpr std::string_view kDialScanSection = "DialScan";

struct DialScanSettings {
  PanelSettings panel;  // display, options, step table
  MemoryScanControls memoryScan;
  std::array<std::string, kModeButtonCount> modeCaptions{};  // "MODE_BTN_STR1".."8"
  int modeButtonSel = 0;  // "MODE_BTN_SEL": loaded as stored, saved as the lit position
};

// Reads every key; missing keys and unusable numbers give the defaults of an empty file. Angles,
// intervals and step rows come back as stored: the panel's start-up holds them to their ranges.
DialScanSettings LoadDialScan(const IProfile& profile);
// Writes every key in the order the panel has always written them, as one save. Returns false
// when the save failed.
bool SaveDialScan(IProfile& profile, const DialScanSettings& settings);

// The band wait as the edit shows it after loading: "0.0" when it rounds to 0 or less (or is no
// number), "60.0" when it rounds to 60 or more, otherwise the text unchanged.
std::string NormalizeBandTimer(std::string text);

// Puts the stored names on the mode buttons and selects the stored position when it is 0..7,
// which asks for that button's mode when it has a name.
void RestoreModeButtons(CModeButtons& buttons, const DialScanSettings& settings);

// The panel's start-up from section "DialScan": display, options and step table, the memory and
// scan controls, then the mode buttons.
void LoadPanelSettings(CMyProjectDlg& panel, const IProfile& profile);
// The panel's settings as they stand, saved into section "DialScan" at its close.
DialScanSettings CurrentPanelSettings(const CMyProjectDlg& panel);
bool SavePanelSettings(const CMyProjectDlg& panel, IProfile& profile);

}  // namespace tavro
