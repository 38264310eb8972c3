#pragma once
// The panel's frequency display: the display form of a panel frequency, cut by the step in use,
// the reading of a frequency text back into 10 Hz units, and the text shown with the one last
// handed to the rig link.

#include <string>
#include <string_view>

#include "panel/panel_types.h"

namespace tavro {

// "%5d.%05d0" of `value`, cut down (toward zero) by the display rounding of a `step10Hz` step; a
// step of no row leaves every digit.
std::string ShownFrequencyText(Freq10Hz value, Freq10Hz step10Hz);

// The panel frequency of a frequency text in MHz ("    7.012340", "14.074000", "7.1"): whole
// megahertz and up to five decimals in 10 Hz units (further digits are dropped), clamped to the
// panel's range. A text that is no number gives 0.
Freq10Hz FreqFromText(std::string_view text);

class FrequencyDisplay {
 public:
  explicit FrequencyDisplay(std::string text) : m_text(std::move(text)) {}

  // The caption of the display.
  const std::string& Text() const { return m_text; }
  // The text most recently shown by Show; empty until then.
  const std::string& LastShown() const { return m_lastShown; }
  // A saved text is shown as it was, but is not the last shown one: it is handed on only when the
  // frequency next changes.
  void ShowSaved(std::string text) { m_text = std::move(text); }
  // Shows `text` when it differs from the last shown one; true then, and the caller hands it on.
  bool Show(const std::string& text);

 private:
  std::string m_text;
  std::string m_lastShown;
};

}  // namespace tavro
