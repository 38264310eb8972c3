#pragma once
// The main window's title as the link's mode and frequency are shown in it. The poll cycle hands
// over the plain texts; the front ends format them here.

#include <cstddef>
#include <string>
#include <string_view>

namespace tavro {

// Converts the printable ASCII of `text` (UTF-8) to its full-width form in place: '!'..'~' become
// U+FF01..U+FF5E and the blank becomes U+3000. Everything else is left as it is.
void ToFullWidth(std::string& text);

// Bytes `utf8` would take in Shift-JIS: one for ASCII and half-width katakana, two otherwise.
std::size_t ShiftJisWidth(std::string_view utf8);

// The main window's title for a mode and a frequency as the link holds them: the base title, two
// blanks, the full-width mode right-aligned in ten Shift-JIS bytes, two blanks, the full-width
// frequency. Both texts are trimmed first. UTF-8.
std::string FormatTitle(std::string_view mode, std::string_view freq);

}  // namespace tavro
