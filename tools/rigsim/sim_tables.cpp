/*
 * Holds the mode code books of five radio dialects as constant arrays and answers lookups between
 * a mode's name and its wire code in both directions. The tables are compile-time constants and
 * the functions keep no state, so calls may come in any order. Each lookup is a linear scan for an
 * exact match, and a miss comes back as nullopt or nullptr rather than a default mode. Callers get
 * spans, pointers and names that refer straight into static data, so nothing has to be freed.
 * KindKnowsMode sits on top and picks the table that belongs to a radio kind.
 */
#include "rigsim/sim_tables.h"

#include <algorithm>
#include <array>

namespace tavro::rigsim {
namespace {

// The codes have a gap, 0x08 being followed by 0x12, so a code is not an index into the array:
// 0x12 sits at index 9.
constexpr std::array kIcomModes{
    ByteModeCode{0x00, "LSB"},  ByteModeCode{0x01, "USB"},    ByteModeCode{0x02, "AM"},
    ByteModeCode{0x03, "CW"},   ByteModeCode{0x04, "RTTY"},   ByteModeCode{0x05, "FM"},
    ByteModeCode{0x06, "WFM"},  ByteModeCode{0x07, "CW-R"},   ByteModeCode{0x08, "RTTY-R"},
    ByteModeCode{0x12, "PSK"},  ByteModeCode{0x13, "PSK-R"},
};

// The 817-style radio uses the same code book for its reply and for its set-mode command.
constexpr std::array kYaesu1Modes{
    ByteModeCode{0x00, "LSB"}, ByteModeCode{0x01, "USB"}, ByteModeCode{0x02, "CW"},
    ByteModeCode{0x03, "CW-R"}, ByteModeCode{0x04, "AM"}, ByteModeCode{0x06, "WFM"},
    ByteModeCode{0x08, "FM"},  ByteModeCode{0x0A, "DIG"}, ByteModeCode{0x0C, "PKT"},
};

// Every name here needs a row in kYaesu2StatusModes too. KindKnowsMode accepts a name from this
// table alone, and StatusCodeForName would return nullptr for one that lacks a status row.
constexpr std::array kYaesu2SetModes{
    ByteModeCode{0x00, "LSB"},  ByteModeCode{0x01, "USB"},    ByteModeCode{0x02, "CW"},
    ByteModeCode{0x03, "CW-R"}, ByteModeCode{0x04, "AM"},     ByteModeCode{0x05, "AM-S"},
    ByteModeCode{0x06, "FM"},   ByteModeCode{0x07, "FM-N"},   ByteModeCode{0x08, "RTTY"},
    ByteModeCode{0x09, "RTTY-R"}, ByteModeCode{0x0A, "PKT-L"}, ByteModeCode{0x0B, "PKT-F"},
};

// The status frame has fewer slots than the set command: narrow FM shows as FM, and the two
// packet modes share the packet slot, told apart by the flag.
constexpr std::array kYaesu2StatusModes{
    StatusModeCode{"LSB", 0, false},   StatusModeCode{"USB", 1, false},
    StatusModeCode{"CW-R", 2, false},  StatusModeCode{"CW", 2, true},
    StatusModeCode{"AM", 3, false},    StatusModeCode{"AM-S", 3, true},
    StatusModeCode{"FM", 4, false},    StatusModeCode{"FM-N", 4, false},
    StatusModeCode{"RTTY", 5, false},  StatusModeCode{"RTTY-R", 5, true},
    StatusModeCode{"PKT-L", 6, false}, StatusModeCode{"PKT-F", 6, true},
};

// Codes are characters, not numbers: the tenth mode is 'A' (0x41), not 10.
constexpr std::array kYaesu3Modes{
    CharModeCode{'1', "LSB"},   CharModeCode{'2', "USB"},    CharModeCode{'3', "CW"},
    CharModeCode{'4', "FM"},    CharModeCode{'5', "AM"},     CharModeCode{'6', "FSK"},
    CharModeCode{'7', "CW-R"},  CharModeCode{'8', "PKT-L"},  CharModeCode{'9', "FSK-R"},
    CharModeCode{'A', "PKT-FM"}, CharModeCode{'B', "FM-N"},  CharModeCode{'C', "PKT-U"},
    CharModeCode{'D', "AM-N"},  CharModeCode{'E', "C4FM"},
};

// A code alone is not unique here: '1' is LSB without the flag and PKT-L with it. Names are
// unique, so a search by name finds one row.
constexpr std::array kKenwoodModes{
    KenwoodModeCode{'1', false, "LSB"},  KenwoodModeCode{'2', false, "USB"},   KenwoodModeCode{'3', false, "CW"},
    KenwoodModeCode{'4', false, "FM"},   KenwoodModeCode{'5', false, "AM"},    KenwoodModeCode{'6', false, "FSK"},
    KenwoodModeCode{'7', false, "CW-R"}, KenwoodModeCode{'9', false, "FSK-R"}, KenwoodModeCode{'1', true, "PKT-L"},
    KenwoodModeCode{'2', true, "PKT-U"}, KenwoodModeCode{'4', true, "PKT-FM"},
};

}  // namespace

// Matching is case-sensitive, so "ICOM" gives nullopt. The spellings must stay in step with
// RigKindName for a kind to survive the round trip.
std::optional<RigKind> ParseRigKind(std::string_view text) {
  if (text == "icom") return RigKind::kIcom;
  if (text == "yaesu1") return RigKind::kYaesu1;
  if (text == "yaesu2") return RigKind::kYaesu2;
  if (text == "yaesu3") return RigKind::kYaesu3;
  if (text == "kenwood") return RigKind::kKenwood;
  return std::nullopt;
}

std::string_view RigKindName(RigKind kind) {
  switch (kind) {
    case RigKind::kIcom: return "icom";
    case RigKind::kYaesu1: return "yaesu1";
    case RigKind::kYaesu2: return "yaesu2";
    case RigKind::kYaesu3: return "yaesu3";
    case RigKind::kKenwood: return "kenwood";
  }
  // Reached only by a value outside the enumerators. Leaving out a default label lets compilers
  // warn when a new kind has no case.
  return "?";
}

std::span<const ByteModeCode> IcomModeCodes() { return kIcomModes; }
std::span<const ByteModeCode> Yaesu1ModeCodes() { return kYaesu1Modes; }
std::span<const ByteModeCode> Yaesu2SetModeCodes() { return kYaesu2SetModes; }
std::span<const StatusModeCode> Yaesu2StatusModeCodes() { return kYaesu2StatusModes; }
std::span<const CharModeCode> Yaesu3ModeCodes() { return kYaesu3Modes; }
std::span<const KenwoodModeCode> KenwoodModeCodes() { return kKenwoodModes; }

// The comparison is by content, since a string_view stands on the left, so the name need not be
// null-terminated.
const KenwoodModeCode* KenwoodCodeForName(std::string_view name) {
  auto it = std::find_if(kKenwoodModes.begin(), kKenwoodModes.end(),
                         [&](const KenwoodModeCode& c) { return name == c.name; });
  return it == kKenwoodModes.end() ? nullptr : &*it;
}

// The retry passes false, so it recurses once at most. ('3', true) has no row and falls back to
// ('3', false), "CW"; ('8', true) misses both times and gives nullptr.
const char* NameForKenwoodCode(char code, bool data) {
  auto it = std::find_if(kKenwoodModes.begin(), kKenwoodModes.end(),
                         [&](const KenwoodModeCode& c) { return c.code == code && c.data == data; });
  // A mode without a data form stays itself with the flag set.
  if (it == kKenwoodModes.end() && data) return NameForKenwoodCode(code, false);
  return it == kKenwoodModes.end() ? nullptr : it->name;
}

// The caller's table decides the dialect: "CW-R" is 0x07 in the Icom table but 0x03 in the Yaesu1
// one.
std::optional<std::uint8_t> ByteCodeForName(std::span<const ByteModeCode> table,
                                            std::string_view name) {
  auto it = std::find_if(table.begin(), table.end(),
                         [&](const ByteModeCode& c) { return name == c.name; });
  if (it == table.end()) return std::nullopt;
  return it->code;
}

// The result can be nullptr, for example for 0x05 in the Yaesu1 table, so check it before building
// a string from it.
const char* NameForByteCode(std::span<const ByteModeCode> table, std::uint8_t code) {
  auto it = std::find_if(table.begin(), table.end(),
                         [&](const ByteModeCode& c) { return c.code == code; });
  return it == table.end() ? nullptr : it->name;
}

std::optional<char> CharCodeForName(std::string_view name) {
  auto it = std::find_if(kYaesu3Modes.begin(), kYaesu3Modes.end(),
                         [&](const CharModeCode& c) { return name == c.name; });
  if (it == kYaesu3Modes.end()) return std::nullopt;
  return it->code;
}

const char* NameForCharCode(char code) {
  auto it = std::find_if(kYaesu3Modes.begin(), kYaesu3Modes.end(),
                         [&](const CharModeCode& c) { return c.code == code; });
  return it == kYaesu3Modes.end() ? nullptr : it->name;
}

// The way back is not unique: "FM" and "FM-N" both give byte 4 with the flag clear.
const StatusModeCode* StatusCodeForName(std::string_view name) {
  auto it = std::find_if(kYaesu2StatusModes.begin(), kYaesu2StatusModes.end(),
                         [&](const StatusModeCode& c) { return name == c.name; });
  return it == kYaesu2StatusModes.end() ? nullptr : &*it;
}

// Only base names count for ICOM: "USB-D" is not in its table and gives false, so a data suffix
// has to be split off first. For Yaesu2 the set table decides, because the question is what can be
// commanded.
bool KindKnowsMode(RigKind kind, std::string_view name) {
  switch (kind) {
    case RigKind::kIcom: return ByteCodeForName(kIcomModes, name).has_value();
    case RigKind::kYaesu1: return ByteCodeForName(kYaesu1Modes, name).has_value();
    case RigKind::kYaesu2: return ByteCodeForName(kYaesu2SetModes, name).has_value();
    case RigKind::kYaesu3: return CharCodeForName(name).has_value();
    case RigKind::kKenwood: return KenwoodCodeForName(name) != nullptr;
  }
  return false;
}

}  // namespace tavro::rigsim
