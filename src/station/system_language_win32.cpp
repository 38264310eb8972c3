/*
 * Picks Japanese or English by the primary part of the user's Windows UI language.
 */
#include <windows.h>

#include "station/window_language.h"

namespace tavro {

Language SystemLanguage() {
  return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_JAPANESE ? Language::Japanese : Language::English;
}

}  // namespace tavro
