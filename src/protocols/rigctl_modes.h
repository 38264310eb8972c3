#pragma once
// Mode names of this program against the mode names of Hamlib's network protocol. One table holds
// both directions: what a link mode is reported as, and which link mode a client's mode asks for.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavro::rigctl {

// The Hamlib name a link mode is reported as, or empty for the empty or an unknown name. "SSB"
// (and its filter forms) is reported as the sideband it stands for at `freqMHz`.
std::string_view HamlibModeFor(std::string_view linkMode, double freqMHz);

// The link mode a client's mode name asks for (Hamlib's spellings and their aliases, exact case),
// or nothing when no link mode stands for it.
std::optional<std::string_view> LinkModeFor(std::string_view hamlibMode);

// Hamlib's mode bits of every mode a client can set, for the capability dump.
std::uint64_t SettableModeBits();

}  // namespace tavro::rigctl
