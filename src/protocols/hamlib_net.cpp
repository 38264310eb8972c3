/*
 * Turns frequency and mode changes into rigctl command lines and the server's byte stream back
 * into values. The caller registers each question with Expect before writing it; Take gathers
 * bytes into a line, and TakeLine pairs that line with the oldest entry of m_owed. A value line
 * does not say which question it answers, so an Expect without its write, or the reverse, would
 * shift later answers onto the wrong question. The builders and text converters keep no state.
 */
#include "protocols/hamlib_net.h"

#include <cmath>

#include "protocols/number_text.h"
#include "protocols/rigctl_modes.h"

namespace tavro::hamlib {

namespace {

constexpr std::string_view kReport = "RPRT";

bool IsReport(std::string_view line) { return line.substr(0, kReport.size()) == kReport; }

// Every character a decimal number may hold, and at least one digit.
bool IsNumber(std::string_view line) {
  // A loose filter on characters only: "1-2" passes and is left to ParseDecimal. TakeLine needs no
  // more than this to tell a passband from a mode name such as "USB".
  if (line.empty()) return false;
  bool digit = false;
  for (char c : line) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c != '.' && c != '-' && c != '+' && c != 'e' && c != 'E') {
      return false;
    }
  }
  return digit;
}

}  // namespace

std::optional<std::string> BuildSetFrequency(double dialMHz) {
  // The negated comparison also refuses a NaN, which "dialMHz < 0.0" would let through.
  if (!(dialMHz >= 0.0) || dialMHz >= kMaxFrequencyMHz) return std::nullopt;
  // Rounds to the nearest hertz, because the product can land just below the whole number and
  // would lose a hertz if cut.
  const double hz = std::floor(dialMHz * 1e6 + 0.5);
  return "F " + FormatFixed(hz, 0) + "\n";
}

std::optional<std::string> BuildSetMode(std::string_view mode, double dialMHz) {
  const std::string_view name = rigctl::HamlibModeFor(mode, dialMHz);
  if (name.empty()) return std::nullopt;
  return "M " + std::string(name) + " 0\n";
}

std::optional<std::string> FrequencyText(std::string_view line) {
  const std::string text = TrimText(line);
  if (!IsNumber(text)) return std::nullopt;
  const double hz = ParseDecimal(text);
  if (!(hz >= 0.0) || hz >= kMaxFrequencyMHz * 1e6) return std::nullopt;
  // Cuts to 10 Hz: 14074009 gives 1407400 and the text "14.074000". The 1e-6 absorbs division
  // error just below a whole step.
  const double tenHz = std::floor(hz / 10.0 + 1e-6);
  return FormatFixed(tenHz / 1e5, 6);
}

std::string ModeName(std::string_view hamlibMode) {
  const auto mode = rigctl::LinkModeFor(TrimText(hamlibMode));
  return mode ? std::string(*mode) : std::string();
}

std::vector<HamlibModel> ParseModelList(std::string_view listing) {
  std::vector<HamlibModel> out;
  std::size_t makerAt = std::string_view::npos, modelAt = 0, versionAt = 0;
  while (!listing.empty()) {
    const std::size_t end = std::min(listing.find('\n'), listing.size());
    const std::string_view line = listing.substr(0, end);
    listing.remove_prefix(std::min(end + 1, listing.size()));
    if (makerAt == std::string_view::npos) {
      // " Rig #  Mfg   Model   Version ...": the columns start where their titles do.
      if (line.find("Rig #") == std::string_view::npos) continue;
      makerAt = line.find("Mfg");
      modelAt = line.find("Model");
      versionAt = line.find("Version");
      if (makerAt == std::string_view::npos || modelAt == std::string_view::npos ||
          versionAt == std::string_view::npos || !(makerAt < modelAt && modelAt < versionAt)) {
        // Titles missing or out of order: the search for a header goes on, since the column widths
        // below are differences that must not go negative.
        makerAt = std::string_view::npos;
      }
      continue;
    }
    if (line.size() <= modelAt) continue;
    const std::string number = TrimText(line.substr(0, makerAt));
    // Nine digits at most, so that the number fits an int.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || number.size() > 9) continue;
    HamlibModel m;
    m.number = static_cast<int>(ParseLong(number, 10));
    m.maker = TrimText(line.substr(makerAt, modelAt - makerAt));
    m.model = TrimText(line.substr(modelAt, versionAt - modelAt));
    if (!m.maker.empty() && !m.model.empty()) out.push_back(std::move(m));
  }
  return out;
}

bool ReplyReader::Expect(Owed owed) {
  if (m_owed.size() >= kMaxOwed) return false;
  m_owed.push_back(owed);
  return true;
}

bool ReplyReader::OwesPoll() const {
  for (Owed o : m_owed)
    if (o != Owed::kAck) return true;
  return false;
}

void ReplyReader::Reset() {
  // The passband flag must go too, or the first frequency of the new connection would be swallowed
  // as a passband.
  m_owed.clear();
  m_line.clear();
  m_overlong = false;
  m_passbandNext = false;
}

Decoded ReplyReader::Take(std::uint8_t byte) {
  if (byte == '\r') return {};
  if (byte != '\n') {
    if (m_line.size() < kMaxLine) {
      m_line.push_back(static_cast<char>(byte));
    } else {
      m_overlong = true;
    }
    return {};
  }
  const std::string line = TrimText(m_line);
  const bool overlong = m_overlong;
  m_line.clear();
  m_overlong = false;
  if (overlong) {
    // Whatever it answered is lost; it stood for the oldest answer owed.
    if (!m_owed.empty()) m_owed.pop_front();
    m_passbandNext = false;
    return {};
  }
  return TakeLine(line);
}

// With a frequency and a mode owed, the lines "14074000", "USB", "2400" yield the frequency, then
// the mode, then nothing, and leave the queue empty.
Decoded ReplyReader::TakeLine(std::string_view line) {
  Decoded out;
  if (m_passbandNext) {
    m_passbandNext = false;
    if (IsNumber(line)) return out;  // the passband of the mode just taken
  }
  // A blank line settles no debt.
  if (line.empty() || m_owed.empty()) return out;
  const Owed head = m_owed.front();
  if (IsReport(line)) {
    const bool success = TrimText(line.substr(kReport.size())) == "0";
    // A failed get is answered by its report alone; a success report is only ever a set's.
    if (head == Owed::kAck || !success) m_owed.pop_front();
    return out;
  }
  switch (head) {
    case Owed::kFrequency:
      // Popped before parsing, so an unreadable answer still counts as the answer and the queue
      // stays in step.
      m_owed.pop_front();
      if (auto text = FrequencyText(line)) out.freq = std::move(*text);
      break;
    case Owed::kMode:
      m_owed.pop_front();
      if (IsNumber(line)) break;  // a number where a mode's name belongs: out of step, dropped
      out.mode = ModeName(line);
      m_passbandNext = true;
      break;
    case Owed::kAck:
      // A value where a report was owed: the server answered something else; the report is lost.
      m_owed.pop_front();
      break;
  }
  return out;
}

}  // namespace tavro::hamlib
