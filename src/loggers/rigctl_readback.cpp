/*
 * Answers reads with the last value asked for while the link still shows the text it had at the
 * time of the request; each set notes that text, forwards the request and replaces its own pending
 * entry.
 */
#include "loggers/rigctl_readback.h"

#include "panel/panel_types.h"
#include "protocols/number_text.h"

namespace tavro {

std::string RigctlReadback::Read(std::optional<Pending>& pending, const std::string& current) {
  if (pending && TrimText(current) == pending->seen) return pending->asked;
  // Once dropped, the entry stays dropped, even if the link later shows the old text again.
  pending.reset();
  return current;
}

std::string RigctlReadback::CurrentFrequencyText() const { return Read(m_freq, m_link.CurrentFrequencyText()); }

std::string RigctlReadback::CurrentMode() const { return Read(m_mode, m_link.CurrentMode()); }

void RigctlReadback::RequestFrequency10Hz(std::int64_t freq10Hz) {
  // Read before the request goes out: a link that changed at once would otherwise have its new
  // text noted as the old one.
  const std::string seen = TrimText(m_link.CurrentFrequencyText());
  m_link.RequestFrequency10Hz(freq10Hz);
  // The panel takes a value from outside to the 10 Hz, as the display shows it.
  m_freq = Pending{TrimText(FrequencyDisplayText(ClampFreq10Hz(freq10Hz))), seen};
}

void RigctlReadback::RequestMode(const std::string& name) {
  const std::string seen = TrimText(m_link.CurrentMode());
  m_link.RequestMode(name);
  m_mode = Pending{name, seen};
}

}  // namespace tavro
