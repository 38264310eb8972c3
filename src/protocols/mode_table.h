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
