#pragma once
// The template's tooltips on a page's controls, shown by one tooltip control per page.

#include <windows.h>

#include <string_view>

namespace tavro::win32 {

class Tooltips {
 public:
  explicit Tooltips(HWND page);
  ~Tooltips();
  Tooltips(const Tooltips&) = delete;
  Tooltips& operator=(const Tooltips&) = delete;

  // Shows `text` (UTF-8) over control `control`; an empty text adds nothing.
  void Add(HWND control, std::string_view text);
  // Replaces the text over `control`; an empty text removes its tooltip.
  void Update(HWND control, std::string_view text);
  HWND Handle() const { return m_tips; }

 private:
  HWND m_page;
  HWND m_tips = nullptr;
};

}  // namespace tavro::win32
