#include "loggers/rigctl_protocol.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "loggers/rigctl_modes.h"
#include "panel/panel_types.h"
#include "protocols/number_text.h"
#include "protocols/rig_dialects.h"

namespace tavro::rigctl {

namespace {

enum class Action {
  kGetFreq,
  kSetFreq,
  kGetMode,
  kSetMode,
  kGetVfo,
  kSetVfo,
  kGetSplitVfo,
  kSetSplitVfo,
  kGetPtt,
  kSetPtt,
  kGetPowerstat,
  kGetLockMode,
  kCheckVfo,
  kDumpState,
  kUnavailable,
};

// One command of the protocol: its one-letter form (0 when it has none), its long name, what this
// bridge does with it and the labels of the values it answers, as the extended form prints them.
struct Command {
  char letter;
  std::string_view name;
  Action action;
  std::array<std::string_view, 2> labels{};
};

// Every command of Hamlib 4.5's server is known by name, so that an extended answer to one this
// bridge lacks still names it.
constexpr std::array kCommands = {
    Command{'F', "set_freq", Action::kSetFreq},
    Command{'f', "get_freq", Action::kGetFreq, {"Frequency"}},
    Command{'M', "set_mode", Action::kSetMode},
    Command{'m', "get_mode", Action::kGetMode, {"Mode", "Passband"}},
    Command{'V', "set_vfo", Action::kSetVfo},
    Command{'v', "get_vfo", Action::kGetVfo, {"VFO"}},
    Command{'S', "set_split_vfo", Action::kSetSplitVfo},
    Command{'s', "get_split_vfo", Action::kGetSplitVfo, {"Split", "TX VFO"}},
    Command{'T', "set_ptt", Action::kSetPtt},
    Command{'t', "get_ptt", Action::kGetPtt, {"PTT"}},
    Command{0, "get_powerstat", Action::kGetPowerstat, {"Power Status"}},
    Command{0, "get_lock_mode", Action::kGetLockMode, {"Locked"}},
    Command{0, "chk_vfo", Action::kCheckVfo, {"ChkVFO"}},
    Command{0, "dump_state", Action::kDumpState},
    Command{'I', "set_split_freq", Action::kUnavailable},
    Command{'i', "get_split_freq", Action::kUnavailable},
    Command{'X', "set_split_mode", Action::kUnavailable},
    Command{'x', "get_split_mode", Action::kUnavailable},
    Command{'K', "set_split_freq_mode", Action::kUnavailable},
    Command{'k', "get_split_freq_mode", Action::kUnavailable},
    Command{'N', "set_ts", Action::kUnavailable},
    Command{'n', "get_ts", Action::kUnavailable},
    Command{'L', "set_level", Action::kUnavailable},
    Command{'l', "get_level", Action::kUnavailable},
    Command{'U', "set_func", Action::kUnavailable},
    Command{'u', "get_func", Action::kUnavailable},
    Command{'P', "set_parm", Action::kUnavailable},
    Command{'p', "get_parm", Action::kUnavailable},
    Command{'G', "vfo_op", Action::kUnavailable},
    Command{'g', "scan", Action::kUnavailable},
    Command{'A', "set_trn", Action::kUnavailable},
    Command{'a', "get_trn", Action::kUnavailable},
    Command{'R', "set_rptr_shift", Action::kUnavailable},
    Command{'r', "get_rptr_shift", Action::kUnavailable},
    Command{'O', "set_rptr_offs", Action::kUnavailable},
    Command{'o', "get_rptr_offs", Action::kUnavailable},
    Command{'C', "set_ctcss_tone", Action::kUnavailable},
    Command{'c', "get_ctcss_tone", Action::kUnavailable},
    Command{'D', "set_dcs_code", Action::kUnavailable},
    Command{'d', "get_dcs_code", Action::kUnavailable},
    Command{0, "set_ctcss_sql", Action::kUnavailable},
    Command{0, "get_ctcss_sql", Action::kUnavailable},
    Command{0, "set_dcs_sql", Action::kUnavailable},
    Command{0, "get_dcs_sql", Action::kUnavailable},
    Command{'E', "set_mem", Action::kUnavailable},
    Command{'e', "get_mem", Action::kUnavailable},
    Command{'H', "set_channel", Action::kUnavailable},
    Command{'h', "get_channel", Action::kUnavailable},
    Command{'B', "set_bank", Action::kUnavailable},
    Command{'_', "get_info", Action::kUnavailable},
    Command{'J', "set_rit", Action::kUnavailable},
    Command{'j', "get_rit", Action::kUnavailable},
    Command{'Z', "set_xit", Action::kUnavailable},
    Command{'z', "get_xit", Action::kUnavailable},
    Command{'Y', "set_ant", Action::kUnavailable},
    Command{'y', "get_ant", Action::kUnavailable},
    Command{0, "set_powerstat", Action::kUnavailable},
    Command{0, "send_dtmf", Action::kUnavailable},
    Command{0, "recv_dtmf", Action::kUnavailable},
    Command{'w', "send_cmd", Action::kUnavailable},
    Command{'W', "send_cmd_rx", Action::kUnavailable},
    Command{'b', "send_morse", Action::kUnavailable},
    Command{0, "stop_morse", Action::kUnavailable},
    Command{0, "wait_morse", Action::kUnavailable},
    Command{0, "send_voice_mem", Action::kUnavailable},
    Command{0, "get_dcd", Action::kUnavailable},
    Command{0, "set_twiddle", Action::kUnavailable},
    Command{0, "get_twiddle", Action::kUnavailable},
    Command{0, "uplink", Action::kUnavailable},
    Command{0, "set_cache", Action::kUnavailable},
    Command{0, "get_cache", Action::kUnavailable},
    Command{'2', "power2mW", Action::kUnavailable},
    Command{'4', "mW2power", Action::kUnavailable},
    Command{'1', "dump_caps", Action::kUnavailable},
    Command{'3', "dump_conf", Action::kUnavailable},
    Command{0, "set_vfo_opt", Action::kUnavailable},
    Command{0, "get_vfo_info", Action::kUnavailable},
    Command{0, "get_rig_info", Action::kUnavailable},
    Command{0, "get_vfo_list", Action::kUnavailable},
    Command{0, "get_modes", Action::kUnavailable},
    Command{0, "get_clock", Action::kUnavailable},
    Command{0, "set_clock", Action::kUnavailable},
    Command{0, "halt", Action::kUnavailable},
    Command{0, "pause", Action::kUnavailable},
    Command{0, "password", Action::kUnavailable},
    Command{0, "get_mode_bandwidths", Action::kUnavailable},
    Command{0, "set_separator", Action::kUnavailable},
    Command{0, "get_separator", Action::kUnavailable},
    Command{0, "set_lock_mode", Action::kUnavailable},
    Command{0, "send_raw", Action::kUnavailable},
};

// The only VFO there is, and the names a client may select it by.
constexpr std::string_view kVfoName = "VFOA";
constexpr std::array<std::string_view, 3> kOwnVfoNames = {"VFOA", "currVFO", "Main"};

// The link's frequency range in hertz: the panel's, 0 to 20 GHz.
constexpr std::int64_t kMaxFreq10Hz = 2'000'000'000;

constexpr std::string_view kVersion = "TAVRO v1.03";

struct Outcome {
  int code = kResultOk;
  std::vector<std::string> values;  // one per label, in order
  std::string rawText;              // the capability dump, sent as it stands
};

Outcome Fail(int code) { return Outcome{code, {}, {}}; }
Outcome Values(std::vector<std::string> values) { return Outcome{kResultOk, std::move(values), {}}; }

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

std::vector<std::string_view> SplitWords(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsSpace(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !IsSpace(text[i])) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// A whole word read as a decimal number; nothing when any of it is not part of one.
std::optional<double> WholeDecimal(std::string_view word) {
  if (!word.empty() && word.front() == '+') word.remove_prefix(1);
  double value = 0.0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<long> WholeInteger(std::string_view word) {
  if (!word.empty() && word.front() == '+') word.remove_prefix(1);
  long value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

double FrequencyMHz(const IRigctlLink& link) {
  const double mhz = ParseDecimal(TrimText(link.CurrentFrequencyText()));
  return std::isfinite(mhz) && mhz > 0.0 ? mhz : 0.0;
}

std::string CapabilityDump(bool longForm) {
  const unsigned long long modes = SettableModeBits();
  char range[128];
  std::snprintf(range, sizeof range, "0.000000 %" PRId64 ".000000 0x%llx -1 -1 0x1 0x0\n", kMaxFreq10Hz * 10,
                modes);
  char step[64];
  std::snprintf(step, sizeof step, "0x%llx 10\n", modes);

  std::string text;
  text += "1\n";  // protocol version: key=value lines follow for clients that checked the VFO mode
  text += "2\n";  // rig model
  text += "0\n";  // ITU region, no longer used
  text += range;
  text += "0 0 0 0 0 0 0\n";
  text += range;
  text += "0 0 0 0 0 0 0\n";
  text += step;   // the panel tunes in 10 Hz units
  text += "0 0\n";
  text += "0 0\n";  // no filter list
  text += "0\n0\n0\n";  // no RIT, XIT, IF shift
  text += "0\n";        // announces
  text += "\n\n";       // no preamplifiers, no attenuators
  text += "0x0\n0x0\n0x0\n0x0\n0x0\n0x0\n";  // no functions, levels or parameters
  if (longForm) {
    text += "vfo_ops=0x0\n";
    // PTT requests reach this server, which refuses them, rather than being taken as done.
    text += "ptt_type=0x1\n";
    text += "targetable_vfo=0x0\n";
    text += "has_set_vfo=1\nhas_get_vfo=1\nhas_set_freq=1\nhas_get_freq=1\n";
    text += "has_set_conf=0\nhas_get_conf=0\nhas_power2mW=0\nhas_mW2power=0\n";
    text += "timeout=1000\n";
    text += "rig_model=2\n";
    text += "rigctld_version=";
    text += kVersion;
    text += "\ndone\n";
  }
  return text;
}

Outcome SetFrequency(const std::vector<std::string_view>& args, const SessionLinks& links) {
  if (args.size() != 1) return Fail(kResultInvalid);
  const auto hz = WholeDecimal(args[0]);
  if (!hz || *hz < 0.0) return Fail(kResultInvalid);
  const double tenHz = std::round(*hz / 10.0);
  if (tenHz > static_cast<double>(kMaxFreq10Hz)) return Fail(kResultInvalid);
  const auto freq10Hz = static_cast<std::int64_t>(tenHz);
  // Judge the value as the rigs will get it: the text the panel writes, less each rig's offset.
  const std::string text = TrimText(FrequencyDisplayText(freq10Hz));
  for (const RigRow& row : links.rows) {
    if (row.use && !FrequencyFieldHolds(row, text)) return Fail(kResultInvalid);
  }
  links.link.RequestFrequency10Hz(freq10Hz);
  return {};
}

Outcome SetMode(const std::vector<std::string_view>& args, const SessionLinks& links) {
  // The passband is optional here; Hamlib's own client always sends one.
  if (args.empty() || args.size() > 2) return Fail(kResultInvalid);
  const auto mode = LinkModeFor(args[0]);
  if (!mode) return Fail(kResultInvalid);
  // The link has no passband of its own; a valid one is accepted and left alone.
  if (args.size() == 2 && !WholeInteger(args[1])) return Fail(kResultInvalid);
  links.link.RequestMode(std::string(*mode));
  return {};
}

Outcome Execute(const Command& command, const std::vector<std::string_view>& args, const SessionLinks& links,
                SessionState& state) {
  const auto noArgs = [&](Outcome outcome) { return args.empty() ? outcome : Fail(kResultInvalid); };
  switch (command.action) {
    case Action::kGetFreq: {
      const double hz = std::round(FrequencyMHz(links.link) * 1e6);
      return noArgs(Values({std::to_string(static_cast<long long>(hz))}));
    }
    case Action::kSetFreq:
      return SetFrequency(args, links);
    case Action::kGetMode: {
      const std::string mode = TrimText(links.link.CurrentMode());
      return noArgs(Values({std::string(HamlibModeFor(mode, FrequencyMHz(links.link))), "0"}));
    }
    case Action::kSetMode:
      return SetMode(args, links);
    case Action::kGetVfo:
      return noArgs(Values({std::string(kVfoName)}));
    case Action::kSetVfo:
      if (args.size() != 1) return Fail(kResultInvalid);
      return std::find(kOwnVfoNames.begin(), kOwnVfoNames.end(), args[0]) != kOwnVfoNames.end()
                 ? Outcome{}
                 : Fail(kResultInvalid);
    case Action::kGetSplitVfo:
      return noArgs(Values({"0", std::string(kVfoName)}));
    case Action::kSetSplitVfo: {
      if (args.size() != 2) return Fail(kResultInvalid);
      const auto split = WholeInteger(args[0]);
      if (!split) return Fail(kResultInvalid);
      // Split off is how things are; there is no second VFO to transmit on.
      return *split == 0 ? Outcome{} : Fail(kResultUnavailable);
    }
    case Action::kGetPtt:
      return noArgs(Values({"0"}));
    case Action::kSetPtt:
      // The bridge never keys a radio.
      return args.size() == 1 ? Fail(kResultUnavailable) : Fail(kResultInvalid);
    case Action::kGetPowerstat:
      return noArgs(Values({"1"}));
    case Action::kGetLockMode:
      return noArgs(Values({"0"}));
    case Action::kCheckVfo:
      if (!args.empty()) return Fail(kResultInvalid);
      state.vfoChecked = true;
      return Values({"0"});
    case Action::kDumpState:
      if (!args.empty()) return Fail(kResultInvalid);
      return Outcome{kResultOk, {}, CapabilityDump(state.vfoChecked)};
    case Action::kUnavailable:
      break;
  }
  return Fail(kResultUnavailable);
}

const Command* FindByLetter(char letter) {
  if (letter == 0) return nullptr;
  const auto it = std::find_if(kCommands.begin(), kCommands.end(),
                               [letter](const Command& c) { return c.letter == letter; });
  return it == kCommands.end() ? nullptr : &*it;
}

const Command* FindByName(std::string_view name) {
  const auto it =
      std::find_if(kCommands.begin(), kCommands.end(), [name](const Command& c) { return c.name == name; });
  return it == kCommands.end() ? nullptr : &*it;
}

std::string Report(int code) { return "RPRT " + std::to_string(code) + "\n"; }

// Hamlib's server reads these characters as the start of a command rather than as the separator
// of an extended answer.
bool IsSeparatorPrefix(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x21 && u <= 0x7E && !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) &&
         c != '\\' && c != '_' && c != '#' && c != '(' && c != ')';
}

std::string Format(const Command& command, const std::vector<std::string_view>& args, const Outcome& outcome,
                   bool extended, char separator) {
  // The VFO-mode check answers in its own plain way, without a header or a report; Hamlib's
  // server closes it with one more line end when a separator other than the line end was asked for.
  if (command.action == Action::kCheckVfo && outcome.code == kResultOk) {
    std::string out = extended ? std::string(command.labels[0]) + ": " : std::string();
    out += outcome.values[0] + "\n";
    if (separator != '\n') out += '\n';
    return out;
  }
  std::string out;
  if (extended) {
    out += command.name;
    out += ':';
    for (std::string_view arg : args) {
      out += ' ';
      out += arg;
    }
    out += separator;
  }
  if (outcome.code != kResultOk) return out + Report(outcome.code);
  out += outcome.rawText;
  for (std::size_t i = 0; i < outcome.values.size(); ++i) {
    if (extended) {
      out += command.labels[i];
      out += ": ";
    }
    out += outcome.values[i];
    // Hamlib's server ends the power status with a line end whatever the separator.
    out += command.action == Action::kGetPowerstat ? '\n' : separator;
  }
  // A plain answer that carries values has no report; a plain set and every extended answer do.
  if (extended || (outcome.values.empty() && outcome.rawText.empty())) out += Report(kResultOk);
  return out;
}

}  // namespace

std::string AnswerLine(std::string_view line, const SessionLinks& links, SessionState& state) {
  while (!line.empty() && IsSpace(line.front())) line.remove_prefix(1);
  while (!line.empty() && IsSpace(line.back())) line.remove_suffix(1);
  if (line.empty() || line.front() == '#') return {};
  for (char c : line) {
    const auto u = static_cast<unsigned char>(c);
    if ((u < 0x20 && c != '\t' && c != '\v' && c != '\f' && c != '\r') || u >= 0x7F) return Report(kResultProtocol);
  }

  bool extended = false;
  char separator = '\n';
  if (line.front() == '+') {
    extended = true;
    line.remove_prefix(1);
  } else if (IsSeparatorPrefix(line.front())) {
    extended = true;
    separator = line.front();
    line.remove_prefix(1);
  }
  if (line.empty()) return Report(kResultProtocol);

  if (line.front() == 'q' || line.front() == 'Q') {
    if (line.size() > 1 && !IsSpace(line[1])) return Report(kResultUnavailable);
    state.quit = true;
    return Report(kResultOk);
  }

  const Command* command = nullptr;
  std::string_view rest;
  if (line.front() == '\\') {
    std::size_t end = 1;
    while (end < line.size() && !IsSpace(line[end])) ++end;
    command = FindByName(line.substr(1, end - 1));
    rest = line.substr(end);
  } else {
    command = FindByLetter(line.front());
    rest = line.substr(1);
  }
  if (!command) return Report(kResultUnavailable);

  const std::vector<std::string_view> args = SplitWords(rest);
  const Outcome outcome = Execute(*command, args, links, state);
  return Format(*command, args, outcome, extended, separator);
}

std::string Session::Receive(std::string_view bytes) {
  std::string answers;
  for (char c : bytes) {
    if (m_state.quit) break;
    if (c == '\n') {
      m_spoken = true;
      if (m_discarding) {
        m_discarding = false;
      } else {
        answers += AnswerLine(m_line, m_links, m_state);
      }
      m_line.clear();
      continue;
    }
    if (m_discarding) continue;
    if (m_line.size() >= kMaxLineBytes) {
      // Refused once, at the moment it becomes too long; the rest up to its end is dropped.
      answers += Report(kResultProtocol);
      m_line.clear();
      m_discarding = true;
      continue;
    }
    m_line += c;
  }
  return answers;
}

}  // namespace tavro::rigctl
