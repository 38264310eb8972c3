#pragma once
// Mode names and the codes each rig dialect uses for them, one table per dialect and direction.
// A name travels through the program as text; only at a rig port does it become a code.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavro {

using YaesuCommand = std::array<std::uint8_t, 5>;  // P1 P2 P3 P4 opcode

struct IcomModeCode {
  std::uint8_t mode = 0;
  std::optional<std::uint8_t> filter;  // only the filter forms ("USB2", ...) carry one

  bool operator==(const IcomModeCode&) const = default;
};

// "SSB" is the lower sideband below 8 MHz and the upper one from 8 MHz up.
inline constexpr double kUpperSidebandFromMHz = 8.0;
// The logging program's "SSB" is split at 10 MHz instead, as the logs it keeps expect.
inline constexpr double kLoggerUpperSidebandFromMHz = 10.0;

// The name a sideband-dependent name stands for at this frequency: "SSB" -> "LSB"/"USB",
// "SSB1" -> "LSB1"/"USB1"; every other name is returned unchanged. The upper sideband starts at
// `upperFromMHz`.
std::string_view ResolveSideband(std::string_view name, double freqMHz,
                                 double upperFromMHz = kUpperSidebandFromMHz);

// Whether a name is one of the mode vocabulary: a name some dialect sends or reports, or a
// sideband-dependent name.
bool IsModeName(std::string_view name);

// Send tables. An empty result means the name is not in that dialect's table: nothing is sent.
std::optional<IcomModeCode> IcomSendCode(std::string_view name, double freqMHz);
std::optional<YaesuCommand> Yaesu1SendCommand(std::string_view name, double freqMHz);
std::optional<YaesuCommand> Yaesu2SendCommand(std::string_view name, double freqMHz);
std::optional<std::string_view> Yaesu3SendText(std::string_view name, double freqMHz);

// What a dialect sends for a mode name: the name itself when its table holds it, else its near
// form, a name the table does hold for the same thing ("AM-N" -> "AM" on ICOM, "PKT-U" -> "USB" on
// an ICOM rig without data modes), else nothing at all.
struct ModeChoice {
  std::string_view sent;     // the name whose code goes out; empty when nothing is sent
  bool nearForm = false;     // `sent` stands in for the name asked for
  bool dataDropped = false;  // the near form is the base mode of a data mode the rig lacks

  bool operator==(const ModeChoice&) const = default;
};
// `icomDataModes`: the ICOM rig carries a data flag beside its mode.
ModeChoice IcomModeChoice(std::string_view name, bool icomDataModes);
ModeChoice Yaesu1ModeChoice(std::string_view name);
ModeChoice Yaesu2ModeChoice(std::string_view name);
ModeChoice Yaesu3ModeChoice(std::string_view name);

// The data modes of ICOM rigs, which carry data as a flag beside the base mode: "PKT-U" is USB
// with the flag on. The base mode's name, or empty for a name that is no data mode.
std::string_view IcomDataBase(std::string_view name);

// What an ICOM rig gets for a name: the mode byte (and filter) and, for a rig with data modes,
// the data flag to set with it. No flag for a mode that has no data form (CW, RTTY) and for
// "FT8"/"FT4", which leave the flag as the operator set it. Nothing when no form of the name
// exists. Near forms are taken as IcomModeChoice says.
struct IcomSendForm {
  IcomModeCode code;
  std::optional<bool> data;

  bool operator==(const IcomSendForm&) const = default;
};
std::optional<IcomSendForm> IcomSendFormFor(std::string_view name, double freqMHz, bool icomDataModes);

// The text a YAESU3 rig gets when it asks "MD0;": an empty name counts as "CW", and a name the
// table does not hold answers "MD03;".
std::string_view Yaesu3ModeAnswer(std::string_view name, double panelMHz);

// Receive tables.
// ICOM mode byte; an unknown code gives the empty name. With `dataMode` (the data byte of command
// 26 set), a mode that has a data form gives that name ("USB" -> "PKT-U"); the others keep theirs.
std::string_view IcomReceiveName(std::uint8_t code, bool dataMode = false);
// YAESU1: low four bits of the fifth reply byte; empty when the whole reply must be ignored.
std::optional<std::string_view> Yaesu1ReceiveName(std::uint8_t lowNibble);
// YAESU2: status byte 7 and bit 7 of status byte 8.
std::string_view Yaesu2ReceiveName(std::uint8_t b7, bool b8Bit7);
// YAESU3: the fourth character of "MD0x;".
std::string_view Yaesu3ReceiveName(char code);

}  // namespace tavro
