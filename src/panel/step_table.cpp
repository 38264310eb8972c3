/*
 * Holds each angle and interval twice, as a number for look-ups and as the text being edited.
 * Apply parses the texts into the numbers, clamps them and writes the texts back, so the two agree
 * afterwards; until then look-ups answer with the old numbers. Steps are matched to rows by exact
 * value, with fixed fallbacks for a value of no row.
 */
#include "panel/step_table.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>

#include "protocols/number_text.h"
#include "resources/template103_ids.h"

namespace tavro {

namespace t103 = template103;

std::optional<int> RowOfStep(Freq10Hz step10Hz) {
  for (int row = 0; row < kStepRows; ++row)
    if (kStepRowTable[static_cast<std::size_t>(row)].step10Hz == step10Hz) return row;
  return std::nullopt;
}

Freq10Hz ShownCutOf(Freq10Hz step10Hz) {
  const std::optional<int> row = RowOfStep(step10Hz);
  // On the 20 kHz row 1,413,579 is cut to 1,413,000 (14.13 MHz); cutting by the step itself would
  // give 14.12 MHz.
  return row ? kStepRowTable[static_cast<std::size_t>(*row)].shownCut10Hz : 1;
}

StepTable::StepTable(const std::array<int, kStepRows>& angle, const std::array<int, kStepRows>& interval,
                     const std::array<int, kStepColumns>& storedRow)
    : m_interval(interval), m_angle(angle) {
  for (std::size_t c = 0; c < m_selectedRow.size(); ++c) m_selectedRow[c] = RowOfSetting(storedRow[c]);
  WriteBack();
}

bool StepTable::Select(StepColumn column, int row) {
  if (row < 0 || row >= kStepRows) return false;
  m_selectedRow[Index(column)] = row;
  return true;
}

int StepTable::IntervalOf(Freq10Hz step10Hz) const {
  const std::optional<int> row = RowOfStep(step10Hz);
  return row ? Interval(*row) : kNoRowInterval;
}

int StepTable::AngleOf(Freq10Hz step10Hz) const {
  const std::optional<int> row = RowOfStep(step10Hz);
  return row ? Angle(*row) : kNoRowAngle;
}

int StepTable::Apply() {
  // Read in the dialog's exchange order, intervals before angles; the first edit that is not an
  // integer and the ones after it keep their values.
  int badEdit = 0;
  for (std::size_t r = 0; r < m_interval.size() && badEdit == 0; ++r) {
    // ParseStepEdit writes its result only on success, which is how a bad edit keeps its number.
    if (!ParseStepEdit(m_intervalText[r], m_interval[r])) badEdit = t103::kIntervalEdits[r];
  }
  for (std::size_t r = 0; r < m_angle.size() && badEdit == 0; ++r) {
    if (!ParseStepEdit(m_angleText[r], m_angle[r])) badEdit = t103::kAngleEdits[r];
  }
  // Runs after a bad edit too, so stored values that were never in range are still bounded: an
  // interval of 0 becomes 1.
  for (std::size_t r = 0; r < m_interval.size(); ++r) {
    m_interval[r] = std::clamp(m_interval[r], kMinInterval, kMaxInterval);
    m_angle[r] = std::clamp(m_angle[r], kMinAngle, kMaxAngle);
  }
  // Typed text that was not taken is replaced as well: "abc" over an interval of 50 turns back
  // into "50".
  WriteBack();
  return badEdit;
}

void StepTable::WriteBack() {
  for (std::size_t r = 0; r < m_interval.size(); ++r) {
    m_intervalText[r] = std::to_string(m_interval[r]);
    m_angleText[r] = std::to_string(m_angle[r]);
  }
}

bool IsStepEdit(int controlId) {
  const auto in = [controlId](const auto& ids) { return std::find(ids.begin(), ids.end(), controlId) != ids.end(); };
  return in(t103::kAngleEdits) || in(t103::kIntervalEdits);
}

bool ParseStepEdit(std::string_view text, int& value) {
  const NumberStart start = ScanNumberStart(text);
  const bool negative = start.negative;
  std::size_t i = start.digits;
  std::int64_t magnitude = 0;
  std::size_t digits = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++digits) {
    magnitude = magnitude * 10 + (text[i] - '0');
    // The bound is one above the largest int so that the smallest int, whose magnitude is
    // 2147483648, gets through; checking at each digit also keeps the 64-bit sum from overflowing.
    if (magnitude > std::int64_t{std::numeric_limits<int>::max()} + 1) return false;
  }
  while (i < text.size() && IsCSpace(text[i])) ++i;
  // Refuses a lone sign, and trailing text as in "12a" or "1.5".
  if (digits == 0 || i != text.size()) return false;
  const std::int64_t signedValue = negative ? -magnitude : magnitude;
  // Here 2147483648 without a minus sign is refused.
  if (signedValue > std::numeric_limits<int>::max() || signedValue < std::numeric_limits<int>::min()) return false;
  value = static_cast<int>(signedValue);
  return true;
}

}  // namespace tavro
