/*
 * Keeps one process-wide language and translates between it, the settings' codes and locale names.
 * The parsers only return a result; a caller must pass it to SetOperatorLanguage for it to take
 * effect.
 */
#include "resources/language.h"

#include <atomic>
#include <cctype>

namespace tavro {

namespace {
// Atomic so that any thread may read it. Relaxed order is enough, as no other data is published
// through it.
std::atomic<Language> g_language{Language::Japanese};

// Returns a view into the caller's text, empty when it is all blanks. The unsigned casts matter
// because isspace is undefined for negative char values.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}
}  // namespace

Language OperatorLanguage() { return g_language.load(std::memory_order_relaxed); }
void SetOperatorLanguage(Language language) { g_language.store(language, std::memory_order_relaxed); }

std::optional<Language> ParseLanguageCode(std::string_view code) {
  code = Trimmed(code);
  if (SameLetters(code, "ja")) return Language::Japanese;
  if (SameLetters(code, "en")) return Language::English;
  return std::nullopt;
}

std::string_view LanguageCode(Language language) { return language == Language::Japanese ? "ja" : "en"; }

// Unlike ParseLanguageCode it trims nothing, and an unknown name such as "C" gives English rather
// than nothing.
std::optional<Language> LanguageOfLocale(std::string_view locale) {
  if (locale.empty()) return std::nullopt;
  // "ja", "ja_JP", "ja_JP.UTF-8", "ja_JP@..."; "jam" (Jamaican) is not Japanese.
  const bool japanese = locale.size() >= 2 && SameLetters(locale.substr(0, 2), "ja") &&
                        (locale.size() == 2 || locale[2] == '_' || locale[2] == '.' || locale[2] == '@' ||
                         locale[2] == '-');
  return japanese ? Language::Japanese : Language::English;
}

}  // namespace tavro
