#include "loggers/cat_port_protocol.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "panel/panel_types.h"
#include "protocols/mode_table.h"
#include "protocols/number_text.h"

namespace tavro::catport {

namespace {

using kenwood::Message;

// The program's mode names of the TS-2000's codes. Its FSK is what the rigs call RTTY; it has no
// data flag, so a data mode reaches it as its base mode.
struct ModeRow {
  char code;
  std::string_view name;
};
constexpr ModeRow kModes[] = {
    {'1', "LSB"}, {'2', "USB"}, {'3', "CW"}, {'4', "FM"}, {'5', "AM"}, {'6', "RTTY"}, {'7', "CW-R"}, {'9', "RTTY-R"},
};
constexpr std::pair<std::string_view, std::string_view> kDataBase[] = {
    {"PKT-U", "USB"}, {"PKT-L", "LSB"}, {"PKT-FM", "FM"}, {"PSK", "USB"}, {"PSK-R", "LSB"},
};

std::optional<std::string_view> NameOfCode(char code) {
  for (const ModeRow& row : kModes) {
    if (row.code == code) return row.name;
  }
  return std::nullopt;
}

// A one-character flag field, '0' or '1' where `most` is 1.
std::optional<int> Flag(std::string_view field, int most) {
  const auto value = kenwood::FlagFromField(field);
  if (!value || *value < 0 || *value > most) return std::nullopt;
  return value;
}

}  // namespace

std::string Session::Receive(std::string_view bytes) {
  std::string answers;
  for (const char c : bytes) {
    const auto whole = m_splitter.Push(static_cast<std::uint8_t>(c));
    if (!whole) continue;
    const auto message = kenwood::SplitCommand(*whole);
    answers += message ? Answer(*message) : std::string(kenwood::kRefusal);
  }
  return answers;
}

std::uint64_t Session::PresentHz() const {
  const double mhz = ParseDecimal(TrimText(m_links.link.CurrentFrequencyText()));
  const double maxMHz = static_cast<double>(kMaxFreq10Hz / kUnitsPerMHz);
  if (!(mhz > 0.0) || mhz > maxMHz) return 0;
  return static_cast<std::uint64_t>(std::llround(mhz * 1e6));
}

char Session::PresentMode() const {
  const double mhz = static_cast<double>(PresentHz()) / 1e6;
  const std::string current = TrimText(m_links.link.CurrentMode());
  std::string_view name = current;
  for (const auto& [data, base] : kDataBase) {
    if (name == data) name = base;
  }
  if (const auto code = kenwood::SendModeCode(name, mhz, kenwood::DataCommand::kNone)) return code->mode;
  // Before any mode is known, or for one the TS-2000 has no code for, the sideband of the
  // frequency, as a radio just switched on would show.
  return kenwood::SendModeCode("SSB", mhz, kenwood::DataCommand::kNone)->mode;
}

std::string Session::FrequencyAnswer(std::string_view vfo) {
  m_toldHz = PresentHz();
  // Answered under the name it was asked by: a program reading VFO B takes an answer for A as
  // a wrong reply.
  return std::string(vfo) + kenwood::BuildFrequencyHz(m_toldHz)->substr(2);
}

std::string Session::ModeAnswer() {
  m_toldMode = PresentMode();
  return kenwood::BuildMode(m_toldMode);
}

std::string Session::StatusAnswer() {
  kenwood::Status status;
  status.hz = m_toldHz = PresentHz();
  status.mode = m_toldMode = PresentMode();
  return kenwood::BuildStatus(status).value_or(std::string(kenwood::kRefusal));
}

std::string Session::SetFrequency(std::string_view field) {
  const auto hz = kenwood::HzFromField(field);
  // The bridge tunes in steps of 10 Hz: a value between two steps is not what a read back would show.
  if (!hz || *hz % 10 != 0) return std::string(kenwood::kRefusal);
  const auto freq10Hz = static_cast<std::int64_t>(*hz / 10);
  if (!rigctl::RigsTakeFrequency(m_links, freq10Hz)) return std::string(kenwood::kRefusal);
  m_links.link.RequestFrequency10Hz(freq10Hz);
  // The program knows what it set; a report of it would only echo the set.
  m_toldHz = *hz;
  return {};
}

std::string Session::SetMode(std::string_view field) {
  const auto code = kenwood::ModeFromField(field);
  const auto name = code ? NameOfCode(*code) : std::nullopt;
  if (!name || !rigctl::RigsTakeMode(m_links, *name)) return std::string(kenwood::kRefusal);
  m_links.link.RequestMode(std::string(*name));
  m_toldMode = *code;
  return {};
}

std::string Session::Answer(const Message& message) {
  // Fixed answers of a radio at rest: switched on, not transmitting, one VFO, no split.
  struct Fixed {
    std::string_view name;
    std::string_view answer;
    std::string_view setsTaken;  // the parameters of a set that changes nothing here
  };
  static constexpr Fixed kFixed[] = {
      {"ID", "ID019;", ""},  {"PS", "PS1;", "1"}, {"FR", "FR0;", "01"},
      {"FT", "FT0;", "0"},   {"SP", "SP0;", "0"},
  };
  const std::string_view params = message.params;
  if (kenwood::CommandIs(message, "FA") || kenwood::CommandIs(message, "FB")) {
    const std::string_view vfo = kenwood::CommandIs(message, "FB") ? "FB" : "FA";
    return params.empty() ? FrequencyAnswer(vfo) : SetFrequency(params);
  }
  if (kenwood::CommandIs(message, "MD")) return params.empty() ? ModeAnswer() : SetMode(params);
  if (kenwood::CommandIs(message, "IF")) return params.empty() ? StatusAnswer() : std::string(kenwood::kRefusal);
  if (kenwood::CommandIs(message, "AI")) {
    if (params.empty()) return kenwood::BuildAutoInfo(m_autoInfo);
    const auto level = Flag(params, 3);
    if (!level) return std::string(kenwood::kRefusal);
    // From here on the program hears of changes; it starts from what it is about to ask, or
    // from the present state if it asks nothing.
    if (m_autoInfo == kenwood::kAutoInfoOff) {
      m_toldHz = PresentHz();
      m_toldMode = PresentMode();
    }
    m_autoInfo = *level;
    return {};
  }
  for (const Fixed& fixed : kFixed) {
    if (!kenwood::CommandIs(message, fixed.name)) continue;
    if (params.empty()) return std::string(fixed.answer);
    const bool taken = params.size() == 1 && fixed.setsTaken.find(params[0]) != std::string_view::npos;
    return taken ? std::string() : std::string(kenwood::kRefusal);
  }
  // Keying and everything else this radio does not do: the TS-2000's refusal.
  return std::string(kenwood::kRefusal);
}

std::string Session::Changes() {
  if (m_autoInfo == kenwood::kAutoInfoOff) return {};
  const std::uint64_t hz = PresentHz();
  const char mode = PresentMode();
  if (hz == m_toldHz && mode == m_toldMode) return {};
  // AI1 is the older form: the whole status on every change; AI2 and AI3 send what changed in
  // the form of its answer.
  if (m_autoInfo == kenwood::kAutoInfoOld) return StatusAnswer();
  std::string reports;
  if (hz != m_toldHz) reports += FrequencyAnswer("FA");
  if (mode != m_toldMode) reports += ModeAnswer();
  return reports;
}

}  // namespace tavro::catport
