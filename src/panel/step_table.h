#pragma once
// The panel's step table: five rows of step sizes, each with the dial's rotation per step and the
// repeat interval, and four columns (Dial, Down/Up, Wheel, Scan) that each pick one row. The ten
// edits of the table are held as the operator typed them until Apply reads them back.
//
// kStepRowTable is the one description of the rows: the panel's steps, the display's rounding and
// the memory scan's step all read it.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "panel/panel_types.h"

namespace tavro {

inline constexpr int kStepRows = 5;

struct StepRowSpec {
  Freq10Hz step10Hz;   // the row's step; a row's step value is its identity throughout the panel
  Freq10Hz shownCut10Hz;  // the display is cut down to a multiple of this while the row's step is in use
};
// 10 Hz, 100 Hz, 1 kHz, 20 kHz, 1 MHz. The 20 kHz row shows 10 kHz digits, so a frequency
// between two of its steps reads as it is.
inline constexpr std::array<StepRowSpec, kStepRows> kStepRowTable{{
    {1, 1},
    {10, 10},
    {100, 100},
    {2'000, 1'000},
    {100'000, 100'000},
}};

// The row whose step `step10Hz` is; none for any other value.
std::optional<int> RowOfStep(Freq10Hz step10Hz);
// The display form's rounding for a step: the row's cut, 1 (none) for a value that is no row's.
Freq10Hz ShownCutOf(Freq10Hz step10Hz);

inline constexpr int kMinInterval = 1, kMaxInterval = 10000;  // ms
inline constexpr int kMinAngle = 1, kMaxAngle = 3600;         // tenths of a degree
// What a step value that is no row's takes (only possible before start-up is complete).
inline constexpr int kNoRowInterval = 10;  // ms
inline constexpr int kNoRowAngle = 10;     // tenths of a degree

// A column's stored row 0..3 picks that row; anything else picks the 1 MHz row.
inline constexpr int RowOfSetting(int stored) { return stored >= 0 && stored < kStepRows - 1 ? stored : kStepRows - 1; }

class StepTable {
 public:
  // The start-up values: angles, intervals (texts alike) and each column's row, as stored.
  StepTable(const std::array<int, kStepRows>& angle, const std::array<int, kStepRows>& interval,
            const std::array<int, kStepColumns>& storedRow);

  // A click on a column's box. Rows outside 0..4 are ignored (returns false).
  bool Select(StepColumn column, int row);
  int SelectedRow(StepColumn column) const { return m_selectedRow[Index(column)]; }
  Freq10Hz Step10Hz(StepColumn column) const { return kStepRowTable[Row(SelectedRow(column))].step10Hz; }

  int Interval(int row) const { return m_interval.at(Row(row)); }
  int Angle(int row) const { return m_angle.at(Row(row)); }
  // Interval (ms) and angle (0.1 degree) of a step value's row; 10 and 10 for a value of no row.
  int IntervalOf(Freq10Hz step10Hz) const;
  int AngleOf(Freq10Hz step10Hz) const;

  // The ten edits' texts. An edit's text is the operator's until Apply writes the value back.
  const std::string& AngleText(int row) const { return m_angleText.at(Row(row)); }
  const std::string& IntervalText(int row) const { return m_intervalText.at(Row(row)); }
  void SetAngleText(int row, std::string text) { m_angleText.at(Row(row)) = std::move(text); }
  void SetIntervalText(int row, std::string text) { m_intervalText.at(Row(row)) = std::move(text); }

  // Reads the ten edits in the dialog's exchange order (intervals, then angles), stopping at the
  // first that is not an integer, clamps every value and writes all ten back. Returns the control
  // number of the edit that was not an integer, or 0. A second call in a row changes nothing.
  int Apply();

 private:
  static std::size_t Index(StepColumn column) { return static_cast<std::size_t>(column); }
  static std::size_t Row(int row) { return static_cast<std::size_t>(row); }
  void WriteBack();

  std::array<int, kStepColumns> m_selectedRow{};
  std::array<int, kStepRows> m_interval{};
  std::array<int, kStepRows> m_angle{};
  std::array<std::string, kStepRows> m_intervalText;
  std::array<std::string, kStepRows> m_angleText;
};

// One of the ten edits of the table (angles 1007..1010, 1026; intervals 1011..1014, 1027).
bool IsStepEdit(int controlId);

// Reads a step edit as the dialog's integer exchange does: blanks around an optional sign and
// decimal digits that fit an int. False for anything else, the empty text included.
bool ParseStepEdit(std::string_view text, int& value);

}  // namespace tavro
