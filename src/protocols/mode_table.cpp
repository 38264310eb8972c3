/*
 * Translates between the program's mode names and the codes that ICOM rigs and three Yaesu command
 * families use, with constant tables and no changing state. On the way out, a choice function
 * first settles which name a rig can take: the name itself, a near form, or nothing. The send
 * functions then resolve SSB names to a sideband by frequency and look up the code. The Yaesu send
 * functions do not apply near forms themselves, while the ICOM send form runs the choice first. On
 * the way in, the receive functions turn a reported code into a name, each with its own answer for
 * unknown codes.
 */
#include "protocols/mode_table.h"

#include <algorithm>

namespace tavro {
namespace {

// A name that stands for a pair of sidebands. The frequency decides which of the two is sent, so
// the alias itself needs no row in the send tables.
struct SidebandAlias {
  std::string_view name;
  std::string_view lower;
  std::string_view upper;
};

// The digit of a numbered alias carries over to both sides, so "SSB1" becomes "LSB1" or "USB1".
// Only the ICOM send table has rows for the numbered results.
constexpr SidebandAlias kSidebandAliases[] = {
    {"SSB", "LSB", "USB"},
    {"SSB0", "LSB0", "USB0"},
    {"SSB1", "LSB1", "USB1"},
    {"SSB2", "LSB2", "USB2"},
};

// One row shape for all send tables, so that Lookup, Holds and Choose work whether the code is an
// ICOM pair, five Yaesu bytes or a text command.
template <typename Code>
struct SendRow {
  std::string_view name;
  Code code;
};

// Plain names leave the second value empty, while names ending in 0, 1 or 2 set it to that number:
// "USB" is {0x01, empty} and "USB2" is {0x01, 0x02}. The PKT names are left out on purpose of the
// lookup: they go out as a base mode plus a data flag, see kIcomDataForms.
constexpr SendRow<IcomModeCode> kIcomSend[] = {
    {"LSB", {0x00, {}}},  {"USB", {0x01, {}}},    {"CW", {0x03, {}}},     {"CW-R", {0x07, {}}},
    {"AM", {0x02, {}}},   {"AM-S", {0x02, {}}},   {"FM", {0x05, {}}},     {"WFM", {0x06, {}}},
    {"RTTY", {0x04, {}}}, {"RTTY-R", {0x08, {}}}, {"PSK", {0x12, {}}},    {"PSK-R", {0x13, {}}},
    {"FT8", {0x01, {}}},  {"FT4", {0x01, {}}},
    {"LSB0", {0x00, 0x00}}, {"LSB1", {0x00, 0x01}}, {"LSB2", {0x00, 0x02}},
    {"USB0", {0x01, 0x00}}, {"USB1", {0x01, 0x01}}, {"USB2", {0x01, 0x02}},
    {"AM0", {0x02, 0x00}},  {"AM1", {0x02, 0x01}},  {"AM2", {0x02, 0x02}},
    {"CW0", {0x03, 0x00}},  {"CW1", {0x03, 0x01}},  {"CW2", {0x03, 0x02}},
    {"FM0", {0x05, 0x00}},  {"FM1", {0x05, 0x01}},  {"FM2", {0x05, 0x02}},
    {"RTY0", {0x04, 0x00}}, {"RTY1", {0x04, 0x01}}, {"RTY2", {0x04, 0x02}},
};

// The mode is in the first byte and the command, 0x07, in the last. FT8 and FT4 send the same
// bytes as USB.
constexpr SendRow<YaesuCommand> kYaesu1Send[] = {
    {"LSB", {0x00, 0x00, 0x00, 0x00, 0x07}},  {"USB", {0x01, 0x00, 0x00, 0x00, 0x07}},
    // The 817 takes the same codes it reports (02 CW, 03 CW-R); sending them crossed would put
    // the radio in the opposite sideband's CW.
    {"CW", {0x02, 0x00, 0x00, 0x00, 0x07}},   {"CW-R", {0x03, 0x00, 0x00, 0x02, 0x07}},
    {"AM", {0x04, 0x00, 0x00, 0x04, 0x07}},   {"AM-S", {0x04, 0x00, 0x00, 0x04, 0x07}},
    {"FM", {0x08, 0x00, 0x00, 0x07, 0x07}},   {"DIG", {0x0A, 0x00, 0x00, 0x00, 0x07}},
    {"PKT", {0x0C, 0x00, 0x00, 0x00, 0x07}},  {"FT8", {0x01, 0x00, 0x00, 0x00, 0x07}},
    {"FT4", {0x01, 0x00, 0x00, 0x00, 0x07}},
};

// The 1000MP's mode command numbers CW on the upper side 02 and on the lower side 03, as
// "CW" and "CW-R" mean it; its status frame tells the two apart by the sideband bit instead.
constexpr SendRow<YaesuCommand> kYaesu2Send[] = {
    {"LSB", {0x00, 0x00, 0x00, 0x00, 0x0C}},    {"USB", {0x00, 0x00, 0x00, 0x01, 0x0C}},
    {"CW", {0x00, 0x00, 0x00, 0x02, 0x0C}},     {"CW-R", {0x00, 0x00, 0x00, 0x03, 0x0C}},
    {"AM", {0x00, 0x00, 0x00, 0x04, 0x0C}},     {"AM-S", {0x00, 0x00, 0x00, 0x05, 0x0C}},
    {"FM", {0x00, 0x00, 0x00, 0x06, 0x0C}},     {"FM-N", {0x00, 0x00, 0x00, 0x07, 0x0C}},
    {"RTTY", {0x00, 0x00, 0x00, 0x08, 0x0C}},   {"RTTY-R", {0x00, 0x00, 0x00, 0x09, 0x0C}},
    {"PKT-L", {0x00, 0x00, 0x00, 0x0A, 0x0C}},  {"PKT-F", {0x00, 0x00, 0x00, 0x0B, 0x0C}},
    {"FT8", {0x00, 0x00, 0x00, 0x01, 0x0C}},    {"FT4", {0x00, 0x00, 0x00, 0x01, 0x0C}},
};

// Several names may share a command, so a mode need not read back under the name it was sent by:
// "RTTY" goes out as "MD06;" and code '6' is reported as "FSK".
constexpr SendRow<std::string_view> kYaesu3Send[] = {
    {"LSB", "MD01;"},   {"USB", "MD02;"},   {"CW", "MD03;"},     {"CW-R", "MD07;"},
    {"AM", "MD05;"},    {"AM-N", "MD0D;"},  {"FM", "MD04;"},     {"FM-N", "MD0B;"},
    {"RTTY", "MD06;"},  {"FSK", "MD06;"},   {"FSK-R", "MD09;"},  {"PKT-L", "MD08;"},
    {"PKT-U", "MD0C;"}, {"PKT-FM", "MD0A;"}, {"C4FM", "MD0E;"},  {"FT8", "MD02;"},
    {"FT4", "MD02;"},
};

// Indexed by the mode byte, so the empty entries must stay: they keep "PSK" at 0x12 and "PSK-R" at
// 0x13.
constexpr std::string_view kIcomReceive[0x14] = {
    "LSB", "USB", "AM", "CW", "RTTY", "FM", "", "CW-R", "RTTY-R", "", "", "", "", "", "", "", "", "",
    "PSK", "PSK-R",
};

// The data forms of ICOM modes, by mode byte.
struct IcomDataRow {
  std::uint8_t code;
  std::string_view name;
};
// AM has no row here although it can carry the data flag, so AM with data on reads as plain "AM".
constexpr IcomDataRow kIcomDataReceive[] = {
    {0x00, "PKT-L"},
    {0x01, "PKT-U"},
    {0x05, "PKT-FM"},
};

// Empty entries mark codes whose reply is ignored as a whole.
constexpr std::string_view kYaesu1Receive[16] = {
    "LSB", "USB", "CW", "CW-R", "AM", "", "WFM", "", "FM", "", "DIG", "", "PKT", "", "", "",
};

// The two names of one mode number, told apart by bit 7 of a second status byte. Modes without
// such a distinction repeat the same name.
struct Yaesu2ReceiveRow {
  std::string_view bit7Clear;
  std::string_view bit7Set;
};
// Indexed by mode number, 0 to 6, so the order of the rows is the code. For mode 2 the set bit
// means "CW" and the clear bit "CW-R".
constexpr Yaesu2ReceiveRow kYaesu2Receive[] = {
    {"LSB", "LSB"}, {"USB", "USB"}, {"CW-R", "CW"},     {"AM", "AM-S"},
    {"FM", "FM"},   {"RTTY", "RTTY-R"}, {"PKT", "PKT-R"},
};
constexpr std::string_view kYaesu2ReceiveOther = "SSB";

struct Yaesu3ReceiveRow {
  char code;
  std::string_view name;
};
// The code is the character before the ";" of the matching "MD0x;" command in kYaesu3Send, so a
// new mode needs a row in both tables.
constexpr Yaesu3ReceiveRow kYaesu3Receive[] = {
    {'1', "LSB"},   {'2', "USB"},    {'3', "CW"},    {'4', "FM"},    {'5', "AM"},
    {'6', "FSK"},   {'7', "CW-R"},   {'8', "PKT-L"}, {'9', "FSK-R"}, {'A', "PKT-FM"},
    {'B', "FM-N"},  {'C', "PKT-U"},  {'D', "AM-N"},  {'E', "C4FM"},
};
constexpr std::string_view kYaesu3ReceiveOther = "SSB";

// Near forms: a name a dialect has no code for, and the name of its table that does the same job.
struct NearRow {
  // Consulted only when the dialect does not hold this name itself; a row for a name already in
  // the send table would have no effect.
  std::string_view name;
  std::string_view near;
};
// The near name is followed one step only, so it must be sendable as it stands: a name in
// kIcomSend or, as with "PKT-FM", a data form.
constexpr NearRow kIcomNear[] = {
    {"AM-N", "AM"}, {"FM-N", "FM"}, {"FSK", "RTTY"}, {"FSK-R", "RTTY-R"}, {"PKT-F", "PKT-FM"},
};
// The 817's DIG is its sideband data mode (which sideband is the radio's menu), PKT its FM packet.
constexpr NearRow kYaesu1Near[] = {
    {"PKT-U", "DIG"}, {"PKT-L", "DIG"}, {"PKT-FM", "PKT"}, {"PKT-F", "PKT"}, {"AM-N", "AM"}, {"FM-N", "FM"},
};
// The 1000MP has packet on LSB and FM only; data on the upper sideband is plain USB there.
constexpr NearRow kYaesu2Near[] = {
    {"PKT-FM", "PKT-F"}, {"PKT-U", "USB"}, {"AM-N", "AM"},
};
constexpr NearRow kYaesu3Near[] = {
    {"AM-S", "AM"}, {"RTTY-R", "FSK-R"}, {"PKT-F", "PKT-FM"},
};

struct IcomDataForm {
  std::string_view name;
  std::string_view base;
};
// Each base must be a name in kIcomSend, since its code is what is sent for the data form.
constexpr IcomDataForm kIcomDataForms[] = {
    {"PKT-U", "USB"}, {"PKT-L", "LSB"}, {"PKT-FM", "FM"},
};
// Mode bytes whose modes have a data form on the rigs that have data modes (SSB, AM, FM).
constexpr std::uint8_t kIcomDataCapable[] = {0x00, 0x01, 0x02, 0x05};
// Names that go out as a plain mode but leave the data flag alone: a digital-mode name says
// nothing about which input the operator feeds the radio from.
constexpr std::string_view kIcomLeavesDataFlag[] = {"FT8", "FT4"};

// With no mode name the answer is still a full mode message, the one for CW.
constexpr std::string_view kYaesu3AnswerEmptyName = "CW";
constexpr std::string_view kYaesu3AnswerUnknown = "MD03;";

// Resolves the sideband before searching, so "SSB" finds the "LSB" or "USB" row. Names are
// compared exactly, case included, and a name without a row gives nothing.
template <typename Code, std::size_t N>
std::optional<Code> Lookup(const SendRow<Code> (&table)[N], std::string_view name, double freqMHz) {
  const std::string_view resolved = ResolveSideband(name, freqMHz);
  const auto it = std::find_if(std::begin(table), std::end(table),
                               [&](const SendRow<Code>& row) { return row.name == resolved; });
  if (it == std::end(table)) return std::nullopt;
  return it->code;
}

template <std::size_t N>
std::string_view NearOf(const NearRow (&table)[N], std::string_view name) {
  for (const NearRow& row : table) {
    if (row.name == name) return row.near;
  }
  return {};
}

template <typename Code, std::size_t N>
bool Holds(const SendRow<Code> (&table)[N], std::string_view name) {
  // Any frequency does: only the sideband names depend on it, and they are in every table.
  return Lookup(table, name, kUpperSidebandFromMHz).has_value();
}

// An exact match wins over a near form, and the name is handed back unresolved: "SSB" stays "SSB"
// until a frequency is known at sending. For the 817 table "AM-N" gives {"AM", true, false}. A
// near name that is not in the send table counts as no choice.
template <typename Code, std::size_t N, std::size_t M>
ModeChoice Choose(const SendRow<Code> (&table)[N], const NearRow (&nearTable)[M], std::string_view name) {
  if (name.empty()) return {};
  if (Holds(table, name)) return {name, false, false};
  const std::string_view near = NearOf(nearTable, name);
  if (!near.empty() && Holds(table, near)) return {near, true, false};
  return {};
}

}  // namespace

// Empty for any name that is not a data form; callers use that as the test for one.
std::string_view IcomDataBase(std::string_view name) {
  for (const IcomDataForm& form : kIcomDataForms) {
    if (form.name == name) return form.base;
  }
  return {};
}

// Adds the rig's data modes to the choice. "PKT-F" first becomes its near form "PKT-FM"; with data
// modes that is the result, marked near, and without them it falls back to {"FM", true, true}, the
// last value marking that the data part is lost.
ModeChoice IcomModeChoice(std::string_view name, bool icomDataModes) {
  if (name.empty()) return {};
  std::string_view asked = name;
  bool nearForm = false;
  // Data forms are not in kIcomSend, so they must be tested for separately; otherwise "PKT-U"
  // would be sent to the near table, which has no row for it, and be refused.
  if (!Holds(kIcomSend, asked) && IcomDataBase(asked).empty()) {
    asked = NearOf(kIcomNear, asked);
    nearForm = true;
    if (asked.empty()) return {};
  }
  const std::string_view base = IcomDataBase(asked);
  if (base.empty()) return {asked, nearForm, false};
  if (icomDataModes) return {asked, nearForm, false};
  return {base, true, true};
}

// The same name can end differently per family: "PKT-U" becomes "DIG" here, "USB" on the second
// family, and stays "PKT-U" on the third.
ModeChoice Yaesu1ModeChoice(std::string_view name) { return Choose(kYaesu1Send, kYaesu1Near, name); }
ModeChoice Yaesu2ModeChoice(std::string_view name) { return Choose(kYaesu2Send, kYaesu2Near, name); }
ModeChoice Yaesu3ModeChoice(std::string_view name) { return Choose(kYaesu3Send, kYaesu3Near, name); }

// Builds the mode code and the optional data flag. With data modes, "PKT-U" gives mode 0x01 with
// the flag on, "USB" gives 0x01 with it off, and "FT8" gives 0x01 with the flag unset. "CW" leaves
// it unset too, as 0x03 has no data form.
std::optional<IcomSendForm> IcomSendFormFor(std::string_view name, double freqMHz, bool icomDataModes) {
  const ModeChoice choice = IcomModeChoice(name, icomDataModes);
  if (choice.sent.empty()) return std::nullopt;
  const std::string_view base = IcomDataBase(choice.sent);
  // A data form has no code of its own, so its base is looked up instead.
  const auto code = IcomSendCode(base.empty() ? choice.sent : base, freqMHz);
  if (!code) return std::nullopt;
  IcomSendForm form{*code, std::nullopt};
  if (!icomDataModes) return form;
  const bool capable = std::find(std::begin(kIcomDataCapable), std::end(kIcomDataCapable), code->mode) !=
                       std::end(kIcomDataCapable);
  const bool leaves = std::find(std::begin(kIcomLeavesDataFlag), std::end(kIcomLeavesDataFlag), choice.sent) !=
                      std::end(kIcomLeavesDataFlag);
  // The flag is set to off, not left empty, for a plain name such as "USB", so that a rig in data
  // mode is taken out of it.
  if (capable && !leaves) form.data = !base.empty();
  return form;
}

// The limit itself counts as upper: with upperFromMHz at 10, "SSB" gives "LSB" at 7.1 and "USB" at
// 10. Other names come back unchanged as a view of the caller's text, which must outlive the
// result.
std::string_view ResolveSideband(std::string_view name, double freqMHz, double upperFromMHz) {
  for (const auto& alias : kSidebandAliases) {
    if (alias.name == name) return freqMHz >= upperFromMHz ? alias.upper : alias.lower;
  }
  return name;
}

bool IsModeName(std::string_view name) {
  // Needed because the receive tables hold empty entries for unused codes, which an empty name
  // would match.
  if (name.empty()) return false;
  const auto in = [name](const auto& table, auto nameOf) {
    return std::any_of(std::begin(table), std::end(table), [&](const auto& row) { return nameOf(row) == name; });
  };
  const auto sendName = [](const auto& row) { return row.name; };
  const auto itself = [](std::string_view n) { return n; };
  // The data-form table is not searched; its three names are found through kYaesu3Send. A name
  // added only there would not be recognised.
  return in(kSidebandAliases, sendName) || in(kIcomSend, sendName) || in(kYaesu1Send, sendName) ||
         in(kYaesu2Send, sendName) || in(kYaesu3Send, sendName) || in(kIcomReceive, itself) ||
         in(kYaesu1Receive, itself) || in(kYaesu3Receive, sendName) ||
         in(kYaesu2Receive, [](const Yaesu2ReceiveRow& row) { return row.bit7Clear; }) ||
         in(kYaesu2Receive, [](const Yaesu2ReceiveRow& row) { return row.bit7Set; });
}

// Takes plain names only: a data form such as "PKT-U" gives nothing here and has to go through
// IcomSendFormFor.
std::optional<IcomModeCode> IcomSendCode(std::string_view name, double freqMHz) {
  return Lookup(kIcomSend, name, freqMHz);
}

std::optional<YaesuCommand> Yaesu1SendCommand(std::string_view name, double freqMHz) {
  return Lookup(kYaesu1Send, name, freqMHz);
}

std::optional<YaesuCommand> Yaesu2SendCommand(std::string_view name, double freqMHz) {
  return Lookup(kYaesu2Send, name, freqMHz);
}

std::optional<std::string_view> Yaesu3SendText(std::string_view name, double freqMHz) {
  return Lookup(kYaesu3Send, name, freqMHz);
}

// Always yields a complete message: an empty name and a name without a command both answer
// "MD03;", and "SSB" follows the panel's frequency.
std::string_view Yaesu3ModeAnswer(std::string_view name, double panelMHz) {
  const auto text = Yaesu3SendText(name.empty() ? kYaesu3AnswerEmptyName : name, panelMHz);
  return text ? *text : kYaesu3AnswerUnknown;
}

// With data on, 0x01 reads "PKT-U"; a code without a data row falls through to its plain name.
// Codes from 0x14 up give the empty name, as the unused ones below do.
std::string_view IcomReceiveName(std::uint8_t code, bool dataMode) {
  if (dataMode) {
    for (const auto& row : kIcomDataReceive) {
      if (row.code == code) return row.name;
    }
  }
  return code < std::size(kIcomReceive) ? kIcomReceive[code] : std::string_view{};
}

// Gives no value, rather than an empty name, for an unused code such as 0x05 and for anything
// above 0x0F, so the caller can tell that the reply is to be ignored.
std::optional<std::string_view> Yaesu1ReceiveName(std::uint8_t lowNibble) {
  if (lowNibble >= std::size(kYaesu1Receive) || kYaesu1Receive[lowNibble].empty()) return std::nullopt;
  return kYaesu1Receive[lowNibble];
}

// Mode numbers from 7 up read as "SSB" whatever the bit says. The number is used as the index
// unmasked, so other bits must be removed before the call.
std::string_view Yaesu2ReceiveName(std::uint8_t b7, bool b8Bit7) {
  if (b7 >= std::size(kYaesu2Receive)) return kYaesu2ReceiveOther;
  return b8Bit7 ? kYaesu2Receive[b7].bit7Set : kYaesu2Receive[b7].bit7Clear;
}

// A code without a row, including a lower-case letter such as 'a', reads as "SSB", so the result
// is never empty.
std::string_view Yaesu3ReceiveName(char code) {
  for (const auto& row : kYaesu3Receive) {
    if (row.code == code) return row.name;
  }
  return kYaesu3ReceiveOther;
}

}  // namespace tavro
