#pragma once
// The remote panel's settings: section "DialScan" of the settings file, loaded once when the
// panel starts and saved once when it closes. DialScanSettings holds the state of every control
// the section keeps, including the memory and scan controls, in the form the controls show it;
// LoadDialScan and SaveDialScan turn it into keys and back with the value forms stored files use.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "panel/mode_buttons.h"
#include "platform/profile.h"

namespace tavro {

inline constexpr std::string_view kDialScanSection = "DialScan";

inline constexpr int kStepColumnCount = 4;  // Dial, Down/Up, Wheel, Scan
inline constexpr int kStepRowCount = 5;     // 10 Hz, 100 Hz, 1 kHz, 20 kHz, 1 MHz
inline constexpr int kMemoryCount = 10;

// Limits the step edits are held to whenever the step settings are applied.
inline constexpr int kMinAngle = 1;  // tenths of a degree
inline constexpr int kMaxAngle = 3600;
inline constexpr int kMinIntervalMs = 1;
inline constexpr int kMaxIntervalMs = 10000;
int ClampAngle(int tenthsOfDegree);
int ClampInterval(int ms);

// The panel frequency is kept in 10 Hz units within this range.
inline constexpr std::int64_t kMaxPanelFreq10Hz = 2'000'000'000;

using StepColumn = std::array<bool, kStepRowCount>;  // which box of a column is ticked

struct DialScanSettings {
  std::string freqDisplay = "    7.000000";             // caption of the frequency display
  std::array<bool, kMemoryCount> scanMember{};          // "SW0".."SW9": memory in the scan
  bool scanAll = false;                                 // "SW_ALL"
  bool bandTimerOn = false;                             // "BandTimerON"
  std::string bandTimer = "3.0";                        // "BandTimer": band wait, seconds
  std::array<std::string, kMemoryCount> memories{};     // "M0".."M9": memory button captions
  bool continueScan = false;                            // "Continue"
  bool followOutside = false;                           // "Outside"
  std::array<int, kStepRowCount> angle = {36, 36, 36, 36, 36};       // "Angle1".."Angle5"
  std::array<int, kStepRowCount> interval = {5, 50, 100, 500, 500};  // "Int1".."Int5", ms
  // "SEL", "LR", "Wh", "Sc": the ticked row of each step column.
  std::array<StepColumn, kStepColumnCount> steps = {{{false, true, false, false, false},
                                                     {false, true, false, false, false},
                                                     {false, true, false, false, false},
                                                     {false, true, false, false, false}}};
  bool wheel = true;                                    // "Wheel"
  bool logSsbAsLsbUsb = true;                           // "USBLSB"
  std::array<std::string, kModeButtonCount> modeCaptions{};  // "MODE_BTN_STR1".."8"
  int modeButtonSel = 0;  // "MODE_BTN_SEL": loaded as stored, saved as the lit position
};

// Reads every key; missing keys and unusable numbers give the defaults above. Angles and
// intervals come back as stored: they are held to their limits when the step settings are applied.
DialScanSettings LoadDialScan(const IProfile& profile);
// Writes every key in the order the panel has always written them, as one save. Returns false
// when the save failed.
bool SaveDialScan(IProfile& profile, const DialScanSettings& settings);

// The row a stored step value selects: 0..3 as stored, anything else the 1 MHz row.
int StepRowFromSetting(int value);
// The stored step value of a column: the first ticked of its first four rows, else 4.
int StepSettingOf(const StepColumn& column);
// The row ticked in a column as stored, for selecting it at start-up.
int TickedRow(const StepColumn& column);

// The panel frequency of a display text: its decimal value in MHz, leading blanks skipped, to the
// nearest 10 Hz (halves to even), held to 0..kMaxPanelFreq10Hz; 0 for a text that is no number.
std::int64_t PanelFreqFromDisplay(std::string_view text);

// The band wait as the edit shows it after loading: "0.0" when it rounds to 0 or less (or is no
// number), "60.0" when it rounds to 60 or more, otherwise the text unchanged.
std::string NormalizeBandTimer(std::string text);

// Puts the stored names on the mode buttons and selects the stored position when it is 0..7,
// which asks for that button's mode when it has a name.
void RestoreModeButtons(CModeButtons& buttons, const DialScanSettings& settings);
// Takes the mode buttons' names and lit position into the settings to be saved.
void KeepModeButtons(const CModeButtons& buttons, DialScanSettings& settings);

}  // namespace tavro
