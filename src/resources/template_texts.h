#pragma once
// The templates' captions, tooltips and screen-reader labels and menu 134's items in the window's
// language. The template tables keep their Japanese texts, byte for byte as the templates carry
// them; the English table beside them is keyed by those texts, so one row serves every control
// that shares a caption ("使用する" four times) and a label with no control number has its row
// too. The rectangles stay the templates'; an English text is short enough that the pages'
// caption-fitting rule lets it fit its control.

#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "resources/language.h"

namespace tavro {

struct TemplateTextRow {
  std::string_view japanese;
  std::string_view english;
  // A piece of texts put together from it and numbers ("M3" + "-SCAN 範囲に含める"): it stands
  // for itself wherever it occurs, not only as a whole text.
  bool piece = false;
};

// `japanese` in `language`: itself in Japanese; in English its row, its pieces replaced, or
// itself when the table has nothing for it (a text of digits and Latin letters only). The view
// lives as long as the program.
std::string_view TemplateText(Language language, std::string_view japanese);
// The same in the run's language.
std::string_view TemplateText(std::string_view japanese);

// The English table, for the checks that it and the templates cover each other.
std::span<const TemplateTextRow> EnglishTemplateTexts();

// A template's control table in each language: the Japanese one as built, the English one the
// same rows with `toEnglish` applied to each; the rectangles are the same in both.
template <typename Control>
class ControlTables {
 public:
  template <typename ToEnglish>
  ControlTables(std::vector<Control> japanese, ToEnglish toEnglish) : m_japanese(std::move(japanese)), m_english(m_japanese) {
    for (Control& control : m_english) toEnglish(control);
  }
  const std::vector<Control>& In(Language language) const {
    return language == Language::English ? m_english : m_japanese;
  }
  // The language of the table `control` is a row of.
  Language LanguageOf(const Control& control) const {
    return &control >= m_english.data() && &control < m_english.data() + m_english.size() ? Language::English
                                                                                     : Language::Japanese;
  }

 private:
  std::vector<Control> m_japanese;
  std::vector<Control> m_english;
};

}  // namespace tavro
