/*
 * Builds and reads the semicolon-terminated text messages of Kenwood-style rigs. Incoming bytes
 * pass through MessageSplitter::Push, which hands out one whole message at a time; ParseReport
 * splits it into command and parameters and lets the matching row of kReports decode them.
 * Outgoing, SendModeCode picks a mode character and perhaps a data value, which BuildMode and
 * BuildDataFlag turn into text. Fields have fixed widths, so a value that does not fit yields
 * nothing instead of a longer message. Only the splitter keeps state between calls.
 */
#include "protocols/kenwood.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "protocols/mode_table.h"
#include "protocols/number_text.h"

namespace tavro::kenwood {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsBetweenMessages(std::uint8_t byte) { return byte == ' ' || byte == '\r' || byte == '\n'; }
bool IsPrintable(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x7E; }

bool AllDigits(std::string_view text) { return std::all_of(text.begin(), text.end(), IsDigit); }

// The value of a field of decimal digits only, of exactly `width` characters.
std::optional<std::uint64_t> Digits(std::string_view field, std::size_t width) {
  if (field.size() != width || !AllDigits(field)) return std::nullopt;
  // Starting at 0 matters: an empty field of width 0 passes the check above and must read as 0,
  // which DecodeStatus relies on for blank fields.
  std::uint64_t value = 0;
  std::from_chars(field.data(), field.data() + field.size(), value);
  return value;
}

// "%0<width>llu", nothing when the value is wider.
std::optional<std::string> ZeroPadded(std::uint64_t value, int width) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  // Must come before the padding, whose unsigned subtraction would wrap for a wider value. With
  // width 11, 14074000 becomes "00014074000".
  if (static_cast<int>(text.size()) > width) return std::nullopt;
  text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
  return text;
}

// --- mode tables ---

// The codes every model shares; the data forms differ by the data command.
struct SendRow {
  std::string_view name;
  char mode;
  bool hasDataForm;  // LSB, USB and FM have a data form, so their plain form clears the flag
};
// The fallback once kDataSend has no row for the name and data command. PKT and PSK names are
// absent, so without a data command they have no code at all.
constexpr SendRow kSend[] = {
    {"LSB", '1', true},   {"USB", '2', true},    {"CW", '3', false},    {"FM", '4', true},
    {"AM", '5', false},   {"FSK", '6', false},   {"RTTY", '6', false},  {"CW-R", '7', false},
    {"FSK-R", '9', false}, {"RTTY-R", '9', false}, {"FT8", '2', true},  {"FT4", '2', true},
};

// The data forms, by data command. Elecraft's DATA mode is a mode of its own ('6', '9' reversed)
// whose sub-mode DT names: 0 DATA A (sound card), 1 AFSK A, 2 FSK D, 3 PSK D.
struct DataSendRow {
  std::string_view name;
  DataCommand command;
  ModeCode code;
};
// Searched before kSend, so for DT "FSK" becomes mode '6' with sub-mode 2 and not the bare '6'.
// Moving a row between the tables changes which form wins.
constexpr DataSendRow kDataSend[] = {
    {"PKT-L", DataCommand::kDA, {'1', 1}},  {"PKT-U", DataCommand::kDA, {'2', 1}},
    {"PKT-FM", DataCommand::kDA, {'4', 1}},
    {"PKT-U", DataCommand::kDT, {'6', 0}},  {"PKT-L", DataCommand::kDT, {'9', 0}},
    {"FSK", DataCommand::kDT, {'6', 2}},    {"RTTY", DataCommand::kDT, {'6', 2}},
    {"FSK-R", DataCommand::kDT, {'9', 2}},  {"RTTY-R", DataCommand::kDT, {'9', 2}},
    {"PSK", DataCommand::kDT, {'6', 3}},    {"PSK-R", DataCommand::kDT, {'9', 3}},
};

struct ReceiveRow {
  char mode;
  std::string_view plain;
  std::string_view data;  // with the DA flag set; empty: the mode has no data form
};
// A code without a row here, such as '8' or the letters ModeFromField lets through, ends as an
// empty name.
constexpr ReceiveRow kReceive[] = {
    {'1', "LSB", "PKT-L"}, {'2', "USB", "PKT-U"}, {'3', "CW", ""},    {'4', "FM", "PKT-FM"},
    {'5', "AM", ""},       {'6', "FSK", ""},      {'7', "CW-R", ""},  {'9', "FSK-R", ""},
};

// Elecraft's DATA and DATA-REV modes, by sub-mode.
struct ElecraftDataRow {
  char mode;
  // Indexed directly by the DT value, so the order of the names is the meaning of the digits 0 to
  // 3.
  std::string_view bySubMode[4];
};
// Not an exact mirror of kDataSend: "RTTY" is sent as '6' with sub-mode 2, and that pair reads
// back as "FSK".
constexpr ElecraftDataRow kElecraftData[] = {
    {'6', {"PKT-U", "RTTY", "FSK", "PSK"}},
    {'9', {"PKT-L", "RTTY-R", "FSK-R", "PSK-R"}},
};

// --- reports ---

using Kind = Report::Kind;

// Like the other parsers of kReports, this returns nothing when the parameters lack the expected
// form. A bare "FA;" has no digits and so is no report.
std::optional<Report> FrequencyReport(std::string_view params) {
  const auto hz = HzFromField(params);
  if (!hz) return std::nullopt;
  return Report{Kind::kFrequency, *hz};
}
std::optional<Report> ModeReport(std::string_view params) {
  const auto mode = ModeFromField(params);
  if (!mode) return std::nullopt;
  Report report{Kind::kMode};
  report.mode = *mode;
  return report;
}
std::optional<Report> StatusReport(std::string_view params) {
  const auto status = DecodeStatus(params);
  if (!status) return std::nullopt;
  Report report{Kind::kStatus, status->hz};
  report.mode = status->mode;
  return report;
}
// Shared by DA, DT and AI, which all carry a single digit; the data command stored in the report
// tells the first two apart.
std::optional<Report> FlagReport(std::string_view params, Kind kind, DataCommand command) {
  const auto flag = FlagFromField(params);
  if (!flag) return std::nullopt;
  Report report{kind};
  report.value = *flag;
  report.dataCommand = command;
  return report;
}
std::optional<Report> DaReport(std::string_view params) {
  return FlagReport(params, Kind::kDataFlag, DataCommand::kDA);
}
std::optional<Report> DtReport(std::string_view params) {
  return FlagReport(params, Kind::kDataFlag, DataCommand::kDT);
}
std::optional<Report> AiReport(std::string_view params) {
  return FlagReport(params, Kind::kAutoInfo, DataCommand::kNone);
}
std::optional<Report> IdReport(std::string_view params) {
  // Exactly three digits: "ID017;" gives 17, the form DataCommandOfModel looks up.
  const auto model = Digits(params, 3);
  if (!model) return std::nullopt;
  Report report{Kind::kIdentity};
  report.value = static_cast<int>(*model);
  return report;
}
std::optional<Report> RefusalReport(std::string_view params) {
  // Only the bare "?;" is a refusal; SplitCommand hands it over with empty parameters.
  if (!params.empty()) return std::nullopt;
  return Report{Kind::kRefused};
}

// Pairs a command with the function that decodes its parameters; supporting another report takes a
// parser and a row in kReports.
struct ReportRow {
  std::string_view command;
  std::optional<Report> (*parse)(std::string_view params);
};
constexpr ReportRow kReports[] = {
    {"FA", FrequencyReport}, {"MD", ModeReport}, {"IF", StatusReport}, {"DA", DaReport},
    {"DT", DtReport},        {"AI", AiReport},   {"ID", IdReport},     {"?", RefusalReport},
};

// Where each status field sits in the parameters of an "IF" message, and its width.
struct StatusLayout {
  // Offsets count from the first character after "IF", and each field begins where the one before
  // it ends. DecodeStatus reads by these offsets, while BuildStatus simply appends the fields in
  // this order, so a moved field has to change in both places.
  static constexpr std::size_t kHz = 0, kHzWidth = 11;
  static constexpr std::size_t kStep = 11, kStepWidth = 5;  // blanks on the models that matter
  static constexpr std::size_t kRit = 16, kRitWidth = 5;    // sign and four digits
  static constexpr std::size_t kRitOn = 21, kXitOn = 22;
  static constexpr std::size_t kMemory = 23, kMemoryWidth = 3;
  static constexpr std::size_t kTx = 26, kMode = 27, kVfo = 28, kScan = 29, kSplit = 30, kTone = 31;
  static constexpr std::size_t kToneNumber = 32, kToneNumberWidth = 2;
  static constexpr std::size_t kShift = 34;
  static constexpr std::size_t kLength = 35;
};

}  // namespace

// ---- Splitting ----

std::optional<Message> SplitCommand(std::string_view message) {
  // The terminator is required and may stand only at the end, so the text is exactly one message.
  if (message.empty() || message.back() != kTerminator) return std::nullopt;
  const std::string_view body = message.substr(0, message.size() - 1);
  if (!std::all_of(body.begin(), body.end(), [](char c) { return IsPrintable(static_cast<std::uint8_t>(c)); }))
    return std::nullopt;
  if (body.find(kTerminator) != std::string_view::npos) return std::nullopt;
  // The refusal is a single character and would fail the two-letter test below.
  if (body == "?") return Message{body, {}};
  if (body.size() < 2 || !IsLetter(body[0]) || !IsLetter(body[1])) return std::nullopt;
  // "FA00014074000;" splits into "FA" and "00014074000".
  return Message{body.substr(0, 2), body.substr(2)};
}

bool CommandIs(const Message& message, std::string_view command) {
  // Lengths are compared first because std::equal takes its bound from the first range alone and
  // would read past a shorter command. Case is ignored, so "fa" matches "FA".
  return message.command.size() == command.size() &&
         std::equal(command.begin(), command.end(), message.command.begin(),
                    [](char a, char b) { return Upper(a) == Upper(b); });
}

std::optional<std::string_view> MessageSplitter::Push(std::uint8_t byte) {
  // After noise, everything up to and including the next terminator is swallowed, so the tail of a
  // damaged message is never taken for a message of its own.
  if (m_skipping) {
    if (byte == kTerminator) m_skipping = false;
    return std::nullopt;
  }
  // A stray byte between messages (a line end, the glitch of a port opening) belongs to none.
  if (m_length == 0 && (IsBetweenMessages(byte) || !IsPrintable(byte))) return std::nullopt;
  // The last place of the limit is kept for the terminator: with kMessageLimit - 1 characters
  // stored, only a terminator is still accepted.
  if (!IsPrintable(byte) || (m_length >= kMessageLimit - 1 && byte != kTerminator)) {
    // Noise: a message with it has no meaning, so everything up to the next ";" goes.
    m_length = 0;
    m_skipping = byte != kTerminator;
    // Counts damaged messages, not bytes, since the bytes skipped afterwards return before
    // reaching this line.
    ++m_dropped;
    return std::nullopt;
  }
  m_buffer[static_cast<std::size_t>(m_length++)] = static_cast<char>(byte);
  if (byte != kTerminator) return std::nullopt;
  // The view points into m_buffer, and the next message is written over the same bytes, so the
  // caller must use or copy it before pushing more.
  const std::string_view message(m_buffer.data(), static_cast<std::size_t>(m_length));
  m_length = 0;
  return message;
}

// Drops a partial message and ends any skipping, but leaves the count of dropped messages as it
// is.
void MessageSplitter::Reset() {
  m_length = 0;
  m_skipping = false;
}

// ---- Fields ----

std::optional<std::string> FrequencyField(double freqMHz) {
  // The thousandth of a hertz makes up for products that land just below a whole number. The cast
  // then cuts, so 14.0740006 MHz becomes 14074000 Hz.
  const double hz = freqMHz * 1000000.0 + 0.001;
  // Checked before the cast, because converting a NaN, a negative or an oversized double to an
  // unsigned integer is undefined. The extra 1.0 lets a fraction above the top frequency through,
  // as the cast removes it.
  if (!(hz >= 0.0 && hz < static_cast<double>(kMaxFrequencyHz) + 1.0)) return std::nullopt;
  return FrequencyFieldHz(static_cast<std::uint64_t>(hz));
}

std::optional<std::string> FrequencyFieldHz(std::uint64_t hz) {
  if (hz > kMaxFrequencyHz) return std::nullopt;
  return ZeroPadded(hz, kFrequencyDigits);
}

std::optional<std::uint64_t> HzFromField(std::string_view field) {
  return Digits(field, static_cast<std::size_t>(kFrequencyDigits));
}

std::string MHzText(std::uint64_t hz) {
  // Five decimals show steps of 10 Hz, and the added zero fills the sixth place: 14074000 gives
  // "14.074000".
  return TrimText(FormatFixed(static_cast<double>(hz) / 1000000.0, 5) + "0");
}

std::optional<char> ModeFromField(std::string_view field) {
  if (field.size() != 1) return std::nullopt;
  const char c = field[0];
  // Upper-case letters only; a lower-case 'a' is refused.
  if (IsDigit(c) || (c >= 'A' && c <= 'F')) return c;
  return std::nullopt;
}

std::optional<int> FlagFromField(std::string_view field) {
  if (field.size() != 1 || !IsDigit(field[0])) return std::nullopt;
  return field[0] - '0';
}

// ---- Builders ----

std::optional<std::string> BuildFrequency(double freqMHz) {
  const auto field = FrequencyField(freqMHz);
  if (!field) return std::nullopt;
  return "FA" + *field + ";";
}

std::optional<std::string> BuildFrequencyHz(std::uint64_t hz) {
  const auto field = FrequencyFieldHz(hz);
  if (!field) return std::nullopt;
  return "FA" + *field + ";";
}

// The code goes out as given; SendModeCode supplies only characters from its tables.
std::string BuildMode(char code) { return std::string("MD") + code + ";"; }

std::string BuildAutoInfo(int level) { return "AI" + std::to_string(level) + ";"; }

std::optional<std::string> BuildDataFlag(DataCommand command, int value) {
  // The field is one character wide, so 10 would make a message that FlagFromField cannot read
  // back.
  if (value < 0 || value > 9) return std::nullopt;
  switch (command) {
    case DataCommand::kDA:
      return "DA" + std::to_string(value) + ";";
    case DataCommand::kDT:
      return "DT" + std::to_string(value) + ";";
    case DataCommand::kNone:
      break;
  }
  return std::nullopt;
}

std::optional<std::string> BuildStatus(const Status& s) {
  using L = StatusLayout;
  const auto hz = FrequencyFieldHz(s.hz);
  // The sign has its own character, so the magnitude gets four digits: -120 becomes "0120" here
  // and "-0120" in the message. An offset of 10000 or more does not fit and fails the whole build.
  const auto rit = ZeroPadded(static_cast<std::uint64_t>(std::abs(s.ritHz)), static_cast<int>(L::kRitWidth) - 1);
  const auto memory = s.memory >= 0 ? ZeroPadded(static_cast<std::uint64_t>(s.memory), L::kMemoryWidth) : std::nullopt;
  const auto toneNumber =
      s.toneNumber >= 0 ? ZeroPadded(static_cast<std::uint64_t>(s.toneNumber), L::kToneNumberWidth) : std::nullopt;
  const auto digit = [](int v) {
    return v >= 0 && v <= 9 ? std::optional<char>(static_cast<char>('0' + v)) : std::nullopt;
  };
  const auto vfo = digit(s.vfo), tone = digit(s.tone), shift = digit(s.shift);
  // One bad field refuses the whole message, because the reader finds fields by position and a gap
  // would shift all that follow.
  if (!hz || !rit || !memory || !toneNumber || !vfo || !tone || !shift || !ModeFromField(std::string_view(&s.mode, 1)))
    return std::nullopt;
  // Whatever the values, the result is "IF", 35 characters and the terminator, the exact length
  // DecodeStatus demands.
  std::string text = "IF" + *hz + std::string(L::kStepWidth, ' ') + (s.ritHz < 0 ? '-' : '+') + *rit;
  text += s.rit ? '1' : '0';
  text += s.xit ? '1' : '0';
  text += *memory;
  text += s.transmitting ? '1' : '0';
  text += s.mode;
  text += *vfo;
  text += s.scanning ? '1' : '0';
  text += s.split ? '1' : '0';
  text += *tone;
  text += *toneNumber;
  text += *shift;
  text += kTerminator;
  return text;
}

std::optional<Status> DecodeStatus(std::string_view params) {
  using L = StatusLayout;
  // The exact length also keeps each fixed offset below inside the text, so neither substr nor the
  // index at the sign can run out of range.
  if (params.size() != L::kLength) return std::nullopt;
  const auto field = [&](std::size_t at, std::size_t width) { return params.substr(at, width); };
  // The frequency and the mode are what is read, and must be of their form. The other fields
  // differ between makers (Elecraft leaves blanks where Kenwood has the memory bank and the
  // offset direction, and uses the tone fields for its own), so a field that is not digits
  // reads as 0.
  const auto hz = HzFromField(field(L::kHz, L::kHzWidth));
  const auto mode = ModeFromField(field(L::kMode, 1));
  if (!hz || !mode) return std::nullopt;
  const auto number = [&](std::size_t at, std::size_t width) {
    std::string_view digits = field(at, width);
    while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
    // With leading blanks gone, " 12" reads as 12 and an all-blank field as 0. "1 2" still holds a
    // blank, so it fails Digits and also reads as 0.
    return static_cast<int>(Digits(digits, digits.size()).value_or(0));
  };
  const auto flag = [&](std::size_t at) { return number(at, 1); };
  Status s;
  s.hz = *hz;
  // The first of the five characters is the sign and the other four are the number. Only '-'
  // negates; a blank counts as plus.
  s.ritHz = number(L::kRit + 1, L::kRitWidth - 1) * (params[L::kRit] == '-' ? -1 : 1);
  s.rit = flag(L::kRitOn) != 0;
  s.xit = flag(L::kXitOn) != 0;
  s.memory = number(L::kMemory, L::kMemoryWidth);
  s.transmitting = flag(L::kTx) != 0;
  s.mode = *mode;
  s.vfo = flag(L::kVfo);
  s.scanning = flag(L::kScan) != 0;
  s.split = flag(L::kSplit) != 0;
  s.tone = flag(L::kTone);
  s.toneNumber = number(L::kToneNumber, L::kToneNumberWidth);
  s.shift = flag(L::kShift);
  return s;
}

// ---- Modes ----

std::optional<ModeCode> SendModeCode(std::string_view name, double freqMHz, DataCommand command) {
  // Both tables are searched by exact name, so a general sideband name has to be settled by
  // frequency first.
  const std::string_view resolved = ResolveSideband(name, freqMHz);
  for (const DataSendRow& row : kDataSend) {
    if (row.command == command && row.name == resolved) return row.code;
  }
  const auto it =
      std::find_if(std::begin(kSend), std::end(kSend), [&](const SendRow& row) { return row.name == resolved; });
  if (it == std::end(kSend)) return std::nullopt;
  ModeCode code{it->mode, std::nullopt};
  // Clears the flag explicitly: "USB" gives '2' with data 0, otherwise a rig in PKT-U would stay
  // in data. "CW" has no data form and leaves the value unset, so no flag need be sent.
  if (command == DataCommand::kDA && it->hasDataForm) code.data = 0;
  // Elecraft's sideband modes need no sub-mode: DT only means something in DATA.
  return code;
}

// For DT, modes '6' and '9' are named by their sub-mode, so '6' with 1 is "RTTY". Other modes fall
// through to the shared table, where '2' is "USB" whatever the data value.
std::string_view ReceiveModeName(char mode, int data, DataCommand command) {
  if (command == DataCommand::kDT) {
    for (const ElecraftDataRow& row : kElecraftData) {
      if (row.mode != mode) continue;
      // DATA with its sub-mode not yet known reads as the common sound-card form.
      const int subMode = data >= 0 && data <= 3 ? data : 0;
      return row.bySubMode[subMode];
    }
  }
  const auto it =
      std::find_if(std::begin(kReceive), std::end(kReceive), [&](const ReceiveRow& row) { return row.mode == mode; });
  if (it == std::end(kReceive)) return {};
  // Only a flag of exactly 1 selects the data name; an unknown or other value reads as the plain
  // mode.
  if (command == DataCommand::kDA && data == 1 && !it->data.empty()) return it->data;
  return it->plain;
}

// ---- Reports ----

Report ParseReport(std::string_view message) {
  const auto split = SplitCommand(message);
  if (!split) return {};
  for (const ReportRow& row : kReports) {
    if (!CommandIs(*split, row.command)) continue;
    if (const auto report = row.parse(split->params)) return *report;
    // The command is known but its parameters are malformed; the caller gets the same default
    // report as for an unknown command.
    return {};
  }
  return {};
}

DataCommand DataCommandOfModel(int model) {
  struct ModelRow {
    int model;
    DataCommand command;
  };
  static constexpr ModelRow kModels[] = {
      {17, DataCommand::kDT},  // Elecraft K2, K3, K4, KX2, KX3
      {21, DataCommand::kDA},  // TS-590S
      {22, DataCommand::kDA},  // TS-990S
      {23, DataCommand::kDA},  // TS-590SG
      {24, DataCommand::kDA},  // TS-890S
  };
  for (const ModelRow& row : kModels) {
    if (row.model == model) return row.command;
  }
  // A model not listed gets plain modes only: SendModeCode then matches no data row, and
  // BuildDataFlag builds nothing.
  return DataCommand::kNone;
}

}  // namespace tavro::kenwood
