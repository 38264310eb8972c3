#pragma once
// The language of the window's texts. Chosen once at start (the settings, else the system) and
// kept for the run: a window that changed its words under the operator's hands would also have
// to re-fit every caption, and the templates were laid out once.

#include <optional>
#include <string_view>

namespace tavro {

enum class Language { Japanese, English };

inline constexpr Language kLanguages[] = {Language::Japanese, Language::English};

// The language the window's texts are taken in. Japanese until SetOperatorLanguage is called, so
// a program part that never chose one says what it always said.
Language OperatorLanguage();
void SetOperatorLanguage(Language language);

// The settings' spelling: "ja", "en" (any case, blanks around ignored); nothing for anything else.
std::optional<Language> ParseLanguageCode(std::string_view code);
std::string_view LanguageCode(Language language);

// A POSIX locale name ("ja_JP.UTF-8", "ja", "en_GB", "C"): Japanese for "ja" and its regions,
// English for anything else, nothing for an empty name (look at the next variable).
std::optional<Language> LanguageOfLocale(std::string_view locale);

}  // namespace tavro
