#pragma once
// Whether two folder names name the same folder as the file system spells names: byte for byte
// where names are case-sensitive (POSIX), without regard to letter case on Windows, whose own
// comparison (ordinal, case folded by the system's table) decides. One file per OS.

#include <string_view>

namespace tavro {

// Both in UTF-8.
bool SameFolderName(std::string_view a, std::string_view b);

}  // namespace tavro
