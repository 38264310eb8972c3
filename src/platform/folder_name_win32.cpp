/*
 * Takes identical bytes as equal at once, and otherwise has CompareStringOrdinal compare the
 * UTF-16 forms, its TRUE asking for letter case to be ignored.
 */
#include <windows.h>

#include "platform/folder_name.h"
#include "platform/wide_text_win32.h"

namespace tavro {

bool SameFolderName(std::string_view a, std::string_view b) {
  if (a == b) return true;
  const std::wstring wa = win32::Widen(a);
  const std::wstring wb = win32::Widen(b);
  return ::CompareStringOrdinal(wa.data(), static_cast<int>(wa.size()), wb.data(), static_cast<int>(wb.size()),
                                TRUE) == CSTR_EQUAL;
}

}  // namespace tavro
