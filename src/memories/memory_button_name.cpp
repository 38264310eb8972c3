/*
 * Strips spaces from both ends of the caption: slot 2 with "  7.000000" becomes "M2 7.000000", and
 * with spaces alone "M2 empty".
 */
#include "memories/memory_button_name.h"

namespace tavro {

std::string MemoryButtonName(int slot, std::string_view caption) {
  const auto first = caption.find_first_not_of(' ');
  const std::string_view frequency =
      first == std::string_view::npos ? std::string_view() : caption.substr(first, caption.find_last_not_of(' ') - first + 1);
  return "M" + std::to_string(slot) + " " + (frequency.empty() ? std::string("empty") : std::string(frequency));
}

}  // namespace tavro
