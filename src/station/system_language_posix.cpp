#include <cstdlib>

#include "station/window_language.h"

namespace tavro {

Language SystemLanguage() {
  // The order the C library itself gives these variables for messages.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (const auto language = LanguageOfLocale(value ? value : "")) return *language;
  }
  return Language::English;
}

}  // namespace tavro
