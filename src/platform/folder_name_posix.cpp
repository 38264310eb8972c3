/*
 * Compares the names byte for byte, so "Log" and "log" differ.
 */
#include "platform/folder_name.h"

namespace tavro {

bool SameFolderName(std::string_view a, std::string_view b) { return a == b; }

}  // namespace tavro
