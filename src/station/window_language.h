#pragma once
// Which language the window speaks: `Language=ja|en` in section "Window" when the operator set
// one, else the system's (Japanese on a Japanese system, English elsewhere). Chosen once when a
// window starts; the menu item writes the setting for the next start.

#include "platform/profile.h"
#include "resources/language.h"
#include "station/cat_port_menu.h"

namespace tavro {

inline constexpr const char* kLanguageSection = "Window";
inline constexpr const char* kLanguageKey = "Language";

// The system's language (LC_ALL, LC_MESSAGES, LANG in that order on Linux; the user's UI
// language on Windows).
Language SystemLanguage();

// The setting when it holds "ja" or "en", else `system`.
Language WindowLanguage(const IProfile& profile, Language system);

// Reads the choice and makes it the run's language; both front ends call this before they build
// their pages.
void ChooseWindowLanguage(const IProfile& profile);

// The page menu's item that sets the language of the next start: a submenu with one checked
// choice per language, each named in its own language.
MenuItem LanguageMenu(IProfile& profile);

}  // namespace tavro
