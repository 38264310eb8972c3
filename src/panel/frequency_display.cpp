/*
 * Turns a panel frequency in 10 Hz units into MHz text and back in pure integer arithmetic, and
 * suppresses repeats of the text last shown.
 */
#include "panel/frequency_display.h"

#include <cctype>

#include "panel/step_table.h"
#include "protocols/number_text.h"

namespace tavro {

std::string ShownFrequencyText(Freq10Hz value, Freq10Hz step10Hz) {
  return FrequencyDisplayText(value - value % ShownCutOf(step10Hz));
}

// Reads "7.012340" as 7 * 100000 plus 1234, giving 701234.
Freq10Hz FreqFromText(std::string_view text) {
  const NumberStart start = ScanNumberStart(text);
  const bool negative = start.negative;
  std::size_t i = start.digits;
  Freq10Hz megahertz = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    megahertz = megahertz * 10 + (text[i] - '0');
    // Checked at each digit, so a long digit string returns a range limit before the product can
    // overflow.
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

bool FrequencyDisplay::Show(const std::string& text) {
  // Compares with m_lastShown, not m_text, so a restored text does not suppress the first Show.
  if (text == m_lastShown) return false;
  m_lastShown = text;
  m_text = text;
  return true;
}

}  // namespace tavro
