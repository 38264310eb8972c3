#include "loggers/rigctl_protocol.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "loggers/password_digest.h"
#include "protocols/rigctl_modes.h"
#include "panel/panel_types.h"
#include "protocols/number_text.h"
#include "protocols/mode_table.h"
#include "protocols/rig_dialects.h"
#include "tavro_version.h"

namespace tavro::rigctl {

namespace {

// What a command's handler gets: its words after the command, the bridge, the client's state.
struct Call {
  const std::vector<std::string_view>& args;
  const SessionLinks& links;
  SessionState& state;
};

struct Outcome {
  int code = kResultOk;
  std::vector<std::string> values;  // one per label, in order
  std::string rawText;              // the capability dump, sent as it stands
};

using Handler = Outcome (*)(const Call& call);

// How an answer's values are laid out beyond the common form.
enum class Layout {
  kCommon,
  kValueEndsLine,  // Hamlib's server ends this value with a line end whatever the separator
  kBareCheck,      // the VFO-mode check: no header and no report, its own closing line end
  kReported,       // Hamlib's server follows even the plain value with its report
};

// One command of the protocol: its one-letter form (0 when it has none), its long name, what
// answers it, how many arguments it takes and the labels of the values it answers, as the
// extended form prints them. A line whose argument count is outside the row's range is refused
// before its handler runs.
struct Command {
  char letter;
  std::string_view name;
  Handler handler;
  std::size_t minArgs = 0;
  std::size_t maxArgs = 0;
  std::array<std::string_view, 2> labels{};
  Layout layout = Layout::kCommon;
  // Served before the password, as Hamlib's server serves the open handshake.
  bool beforePassword = false;
};

// The link's frequency range in hertz: the panel's, 0 to 20 GHz.
constexpr std::int64_t kMaxHz = kMaxFreq10Hz * 10;
constexpr double kMaxMHz = static_cast<double>(kMaxFreq10Hz / kUnitsPerMHz);

// The only VFO there is is VFOA; Hamlib's clients select it by any of these names, and ask for
// the second VFO when they mean to restore the one they had, so every name stands for the one.
constexpr std::string_view kVfoName = "VFOA";
constexpr std::array<std::string_view, 5> kVfoNames = {"VFOA", "VFOB", "Main", "Sub", "currVFO"};

Outcome Fail(int code) { return Outcome{code, {}, {}}; }
Outcome Values(std::vector<std::string> values) { return Outcome{kResultOk, std::move(values), {}}; }

std::vector<std::string_view> SplitWords(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsCSpace(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !IsCSpace(text[i])) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// A word without the '+' a number may start with; a '-' is left to the number's own reading.
std::string_view WithoutPlus(std::string_view word) {
  const NumberStart start = ScanNumberStart(word);
  return start.sign && !start.negative ? word.substr(start.digits) : word;
}

std::optional<double> WholeDecimal(std::string_view word) {
  word = WithoutPlus(word);
  double value = 0.0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<long> WholeInteger(std::string_view word) {
  word = WithoutPlus(word);
  long value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

bool IsVfoName(std::string_view word) {
  return std::find(kVfoNames.begin(), kVfoNames.end(), word) != kVfoNames.end();
}

// The link's frequency in MHz; 0 when it holds none the link could carry.
double FrequencyMHz(const IRigctlLink& link) {
  const double mhz = ParseDecimal(TrimText(link.CurrentFrequencyText()));
  return mhz > 0.0 && mhz <= kMaxMHz ? mhz : 0.0;
}

// Hamlib's server sends the key=value part ending in "done" whether or not the VFO mode was
// checked: its clients read up to that line.
std::string CapabilityDump() {
  const unsigned long long modes = SettableModeBits();
  char range[128];
  std::snprintf(range, sizeof range, "0.000000 %" PRId64 ".000000 0x%llx -1 -1 0x1 0x0\n", kMaxHz, modes);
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
  text += "vfo_ops=0x0\n";
  // PTT requests reach this server, which refuses them, rather than being taken as done.
  text += "ptt_type=0x1\n";
  text += "targetable_vfo=0x0\n";
  text += "has_set_vfo=1\nhas_get_vfo=1\nhas_set_freq=1\nhas_get_freq=1\n";
  text += "has_set_conf=0\nhas_get_conf=0\nhas_power2mW=0\nhas_mW2power=0\n";
  text += "timeout=1000\n";
  text += "rig_model=2\n";
  text += "rigctld_version=TAVRO v";
  text += tavro::kVersion;
  text += "\ndone\n";
  return text;
}

// --- Handlers ------------------------------------------------------------------------------------

Outcome GetFrequency(const Call& call) {
  const double hz = std::round(FrequencyMHz(call.links.link) * 1e6);
  return Values({std::to_string(static_cast<long long>(hz))});
}

Outcome SetFrequency(const Call& call) {
  const auto hz = WholeDecimal(call.args[0]);
  if (!hz || *hz < 0.0) return Fail(kResultInvalid);
  const double tenHz = std::round(*hz / 10.0);
  if (tenHz > static_cast<double>(kMaxFreq10Hz)) return Fail(kResultInvalid);
  const auto freq10Hz = static_cast<std::int64_t>(tenHz);
  if (!RigsTakeFrequency(call.links, freq10Hz)) return Fail(kResultInvalid);
  call.links.link.RequestFrequency10Hz(freq10Hz);
  return {};
}

Outcome GetMode(const Call& call) {
  const double mhz = FrequencyMHz(call.links.link);
  std::string_view mode = HamlibModeFor(TrimText(call.links.link.CurrentMode()), mhz);
  // Clients take an empty mode for a broken rig; before any mode is known the sideband of the
  // frequency is the likeliest, as a rig just switched on would show.
  if (mode.empty()) mode = HamlibModeFor("SSB", mhz);
  return Values({std::string(mode), "0"});
}

Outcome SetMode(const Call& call) {
  const auto mode = LinkModeFor(call.args[0]);
  if (!mode) return Fail(kResultInvalid);
  // The link has no passband of its own; a valid one is accepted and left alone.
  if (call.args.size() == 2 && !WholeInteger(call.args[1])) return Fail(kResultInvalid);
  // A well-formed mode that some rig in use has no form of at all: the station cannot be put in
  // it, so nothing changes. Hamlib's "feature not available" tells the user the radio lacks the
  // mode, where "invalid parameter" would blame the program that asked.
  if (!RigsTakeMode(call.links, *mode)) return Fail(kResultUnavailable);
  call.links.link.RequestMode(std::string(*mode));
  return {};
}

Outcome GetVfo(const Call&) { return Values({std::string(kVfoName)}); }

Outcome SetVfo(const Call& call) { return IsVfoName(call.args[0]) ? Outcome{} : Fail(kResultInvalid); }

Outcome GetSplitVfo(const Call&) { return Values({"0", std::string(kVfoName)}); }

Outcome SetSplitVfo(const Call& call) {
  const auto split = WholeInteger(call.args[0]);
  if (!split || !IsVfoName(call.args[1])) return Fail(kResultInvalid);
  // Split off is how things are; there is no second VFO to transmit on.
  return *split == 0 ? Outcome{} : Fail(kResultUnavailable);
}

Outcome Zero(const Call&) { return Values({"0"}); }
Outcome One(const Call&) { return Values({"1"}); }

Outcome CheckVfo(const Call&) { return Values({"0"}); }

Outcome Password(const Call& call) {
  const std::string& expected = call.links.passwordDigest;
  if (expected.empty()) return {};  // nothing to prove
  call.state.passwordGiven = DigestsMatch(call.args[0], expected);
  return call.state.passwordGiven ? Outcome{} : Fail(kResultInvalid);
}

Outcome DumpState(const Call&) { return Outcome{kResultOk, {}, CapabilityDump()}; }

// What this bridge lacks, and setting the PTT: the bridge never keys a radio.
Outcome Unavailable(const Call&) { return Fail(kResultUnavailable); }

constexpr std::size_t kAnyArgs = SIZE_MAX;

constexpr Command Lacking(char letter, std::string_view name) {
  return Command{letter, name, Unavailable, 0, kAnyArgs};
}

// Every command of Hamlib 4.5's server is known by name, so that an extended answer to one this
// bridge lacks still names it.
constexpr std::array kCommands = {
    Command{'F', "set_freq", SetFrequency, 1, 1},
    Command{'f', "get_freq", GetFrequency, 0, 0, {"Frequency"}},
    Command{'M', "set_mode", SetMode, 1, 2},  // the passband is optional; Hamlib's client sends one
    Command{'m', "get_mode", GetMode, 0, 0, {"Mode", "Passband"}},
    Command{'V', "set_vfo", SetVfo, 1, 1},
    Command{'v', "get_vfo", GetVfo, 0, 0, {"VFO"}},
    Command{'S', "set_split_vfo", SetSplitVfo, 2, 2},
    Command{'s', "get_split_vfo", GetSplitVfo, 0, 0, {"Split", "TX VFO"}},
    Command{'T', "set_ptt", Unavailable, 1, 1},
    Command{'t', "get_ptt", Zero, 0, 0, {"PTT"}},
    Command{0, "get_powerstat", One, 0, 0, {"Power Status"}, Layout::kValueEndsLine, true},
    Command{0, "get_lock_mode", Zero, 0, 0, {"Locked"}, Layout::kReported},
    Command{0, "chk_vfo", CheckVfo, 0, 0, {"ChkVFO"}, Layout::kBareCheck, true},
    Command{0, "dump_state", DumpState, 0, 0, {}, Layout::kCommon, true},
    Command{0, "password", Password, 1, 1, {}, Layout::kCommon, true},
    Lacking('I', "set_split_freq"),
    Lacking('i', "get_split_freq"),
    Lacking('X', "set_split_mode"),
    Lacking('x', "get_split_mode"),
    Lacking('K', "set_split_freq_mode"),
    Lacking('k', "get_split_freq_mode"),
    Lacking('N', "set_ts"),
    Lacking('n', "get_ts"),
    Lacking('L', "set_level"),
    Lacking('l', "get_level"),
    Lacking('U', "set_func"),
    Lacking('u', "get_func"),
    Lacking('P', "set_parm"),
    Lacking('p', "get_parm"),
    Lacking('G', "vfo_op"),
    Lacking('g', "scan"),
    Lacking('A', "set_trn"),
    Lacking('a', "get_trn"),
    Lacking('R', "set_rptr_shift"),
    Lacking('r', "get_rptr_shift"),
    Lacking('O', "set_rptr_offs"),
    Lacking('o', "get_rptr_offs"),
    Lacking('C', "set_ctcss_tone"),
    Lacking('c', "get_ctcss_tone"),
    Lacking('D', "set_dcs_code"),
    Lacking('d', "get_dcs_code"),
    Lacking(0, "set_ctcss_sql"),
    Lacking(0, "get_ctcss_sql"),
    Lacking(0, "set_dcs_sql"),
    Lacking(0, "get_dcs_sql"),
    Lacking('E', "set_mem"),
    Lacking('e', "get_mem"),
    Lacking('H', "set_channel"),
    Lacking('h', "get_channel"),
    Lacking('B', "set_bank"),
    Lacking('_', "get_info"),
    Lacking('J', "set_rit"),
    Lacking('j', "get_rit"),
    Lacking('Z', "set_xit"),
    Lacking('z', "get_xit"),
    Lacking('Y', "set_ant"),
    Lacking('y', "get_ant"),
    Lacking(0, "set_powerstat"),
    Lacking(0, "send_dtmf"),
    Lacking(0, "recv_dtmf"),
    Lacking('w', "send_cmd"),
    Lacking('W', "send_cmd_rx"),
    Lacking('b', "send_morse"),
    Lacking(0, "stop_morse"),
    Lacking(0, "wait_morse"),
    Lacking(0, "send_voice_mem"),
    Lacking(0, "get_dcd"),
    Lacking(0, "set_twiddle"),
    Lacking(0, "get_twiddle"),
    Lacking(0, "uplink"),
    Lacking(0, "set_cache"),
    Lacking(0, "get_cache"),
    Lacking('2', "power2mW"),
    Lacking('4', "mW2power"),
    Lacking('1', "dump_caps"),
    Lacking('3', "dump_conf"),
    Lacking(0, "set_vfo_opt"),
    Lacking(0, "get_vfo_info"),
    Lacking(0, "get_rig_info"),
    Lacking(0, "get_vfo_list"),
    Lacking(0, "get_modes"),
    Lacking(0, "get_clock"),
    Lacking(0, "set_clock"),
    Lacking(0, "halt"),
    Lacking(0, "pause"),
    Lacking(0, "get_mode_bandwidths"),
    Lacking(0, "set_separator"),
    Lacking(0, "get_separator"),
    Lacking(0, "set_lock_mode"),
    Lacking(0, "send_raw"),
};

Outcome Execute(const Command& command, const Call& call) {
  if (call.args.size() < command.minArgs || call.args.size() > command.maxArgs) return Fail(kResultInvalid);
  return command.handler(call);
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
  if (command.layout == Layout::kBareCheck && outcome.code == kResultOk) {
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
    out += command.layout == Layout::kValueEndsLine ? '\n' : separator;
  }
  // A plain answer that carries values has no report; a plain set and every extended answer do.
  if (extended || command.layout == Layout::kReported || (outcome.values.empty() && outcome.rawText.empty()))
    out += Report(kResultOk);
  return out;
}

}  // namespace

bool RigsTakeFrequency(const SessionLinks& links, std::int64_t freq10Hz) {
  if (freq10Hz < 0 || freq10Hz > kMaxFreq10Hz) return false;
  // Judge the value as the rigs will get it: the text the panel writes, less each rig's offset.
  const std::string text = TrimText(FrequencyDisplayText(freq10Hz));
  return std::all_of(links.rows.begin(), links.rows.end(),
                     [&](const RigRow& row) { return !row.use || FrequencyFieldHolds(row, text); });
}

bool RigsTakeMode(const SessionLinks& links, std::string_view name) {
  const std::string freq = TrimText(links.link.CurrentFrequencyText());
  return std::all_of(links.rows.begin(), links.rows.end(),
                     [&](const RigRow& row) { return !row.use || ModeFormExists(row, freq, std::string(name)); });
}

std::string AnswerLine(std::string_view line, const SessionLinks& links, SessionState& state) {
  while (!line.empty() && IsCSpace(line.front())) line.remove_prefix(1);
  while (!line.empty() && IsCSpace(line.back())) line.remove_suffix(1);
  if (line.empty() || line.front() == '#') return {};
  // Blanks of any kind separate words; every other control byte and all that is not ASCII
  // makes the line no command.
  const auto foreign = [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && !IsCSpace(c)) || u >= 0x7F;
  };
  if (std::any_of(line.begin(), line.end(), foreign)) return Report(kResultProtocol);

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
    if (line.size() > 1 && !IsCSpace(line[1])) return Report(kResultUnavailable);
    state.quit = true;
    return Report(kResultOk);
  }

  const Command* command = nullptr;
  std::string_view rest;
  if (line.front() == '\\') {
    std::size_t end = 1;
    while (end < line.size() && !IsCSpace(line[end])) ++end;
    command = FindByName(line.substr(1, end - 1));
    rest = line.substr(end);
  } else {
    command = FindByLetter(line.front());
    rest = line.substr(1);
  }
  if (!command) return Report(kResultUnavailable);

  const std::vector<std::string_view> args = SplitWords(rest);
  if (!links.passwordDigest.empty() && !state.passwordGiven && !command->beforePassword)
    return Format(*command, args, Fail(kResultSecurity), extended, separator);
  const Outcome outcome = Execute(*command, Call{args, links, state});
  return Format(*command, args, outcome, extended, separator);
}

std::string Session::EndOfInput() {
  std::string answer;
  if (!m_state.quit && !m_discarding && !m_line.empty()) answer = AnswerLine(m_line, m_links, m_state);
  if (!m_line.empty() || m_discarding) ++m_linesEnded;
  m_line.clear();
  m_discarding = false;
  return answer;
}

std::string Session::Receive(std::string_view bytes) {
  std::string answers;
  for (char c : bytes) {
    if (m_state.quit) break;
    if (c == '\n') {
      m_spoken = true;
      ++m_linesEnded;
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
