#pragma once
// What each simulated radio calls its modes on the wire. These are the radios' own code books,
// written from the rig side: a code the bridge sends for one name may come back as another name
// (that is how a real radio would show it, and what the end-to-end tests must see).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavro::rigsim {

enum class RigKind { kIcom, kYaesu1, kYaesu2, kYaesu3, kKenwood };

// "icom", "yaesu1", "yaesu2", "yaesu3", "kenwood".
std::optional<RigKind> ParseRigKind(std::string_view text);
std::string_view RigKindName(RigKind kind);

// One code of a binary dialect.
struct ByteModeCode {
  std::uint8_t code;     // the byte on the wire
  const char* name;      // the radio's name for it
};

// YAESU2 status frames carry a mode as a byte plus one flag bit.
struct StatusModeCode {
  const char* name;
  std::uint8_t modeByte;  // status byte 7
  bool flag;              // bit 7 of status byte 8
};

struct CharModeCode {
  char code;  // the character after "MD0"
  const char* name;
};

std::span<const ByteModeCode> IcomModeCodes();      // CI-V mode byte, reports and commands
std::span<const ByteModeCode> Yaesu1ModeCodes();    // reply byte 4 and set-mode P1
std::span<const ByteModeCode> Yaesu2SetModeCodes(); // set-mode P4
std::span<const StatusModeCode> Yaesu2StatusModeCodes();
std::span<const CharModeCode> Yaesu3ModeCodes();

// Lookups over the tables above; nullopt/nullptr when the radio has no such code or name.
std::optional<std::uint8_t> ByteCodeForName(std::span<const ByteModeCode> table, std::string_view name);
const char* NameForByteCode(std::span<const ByteModeCode> table, std::uint8_t code);
std::optional<char> CharCodeForName(std::string_view name);
const char* NameForCharCode(char code);
const StatusModeCode* StatusCodeForName(std::string_view name);

// A TS-590's modes: the character of "MDx;" and its data flag ("DAx;"), which turns LSB, USB and
// FM into their data forms.
struct KenwoodModeCode {
  char code;
  bool data;
  const char* name;
};
std::span<const KenwoodModeCode> KenwoodModeCodes();
const KenwoodModeCode* KenwoodCodeForName(std::string_view name);
const char* NameForKenwoodCode(char code, bool data);

// True when a radio of this kind can be switched to the named mode.
bool KindKnowsMode(RigKind kind, std::string_view name);

}  // namespace tavro::rigsim
