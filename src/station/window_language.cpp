/*
 * Resolves the window's language from the stored code, with a fallback that the caller supplies:
 * the system's language at startup, the running language for the menu's check mark. Choosing from
 * the menu only writes the setting and leaves the running texts alone.
 */
#include "station/window_language.h"

#include "resources/operator_texts.h"

namespace tavro {

Language WindowLanguage(const IProfile& profile, Language system) {
  return ParseLanguageCode(profile.GetString(kLanguageSection, kLanguageKey, "")).value_or(system);
}

void ChooseWindowLanguage(const IProfile& profile) { SetOperatorLanguage(WindowLanguage(profile, SystemLanguage())); }

MenuItem LanguageMenu(IProfile& profile) {
  // Checked: what the next start will take, which is the running language until one is chosen.
  const Language next = WindowLanguage(profile, OperatorLanguage());
  MenuItem menu;
  menu.text = std::string(OperatorTextFor(OperatorText::kLanguageMenu));
  for (const Language language : kLanguages) {
    MenuItem choice;
    choice.text = std::string(TextFor(language, OperatorText::kLanguageName));
    choice.checkable = true;
    choice.checked = language == next;
    // The action keeps a reference to the profile, so the profile must outlive the menu.
    choice.action = [&profile, language] {
      profile.WriteString(kLanguageSection, kLanguageKey, LanguageCode(language));
    };
    menu.submenu.push_back(std::move(choice));
  }
  return menu;
}

}  // namespace tavro
