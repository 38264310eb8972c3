#include "win32/tooltips.h"

#include <commctrl.h>

#include <string>

#include "platform/wide_text_win32.h"

namespace tavro::win32 {

Tooltips::Tooltips(HWND page) : m_page(page) {
  m_tips = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, page, nullptr,
                             ::GetModuleHandleW(nullptr), nullptr);
  // Long texts wrap instead of running off the screen.
  if (m_tips) ::SendMessageW(m_tips, TTM_SETMAXTIPWIDTH, 0, 400);
}

Tooltips::~Tooltips() {
  if (m_tips) ::DestroyWindow(m_tips);
}

void Tooltips::Add(HWND control, std::string_view text) {
  if (m_tips == nullptr || control == nullptr || text.empty()) return;
  std::wstring wide = Widen(text);
  TOOLINFOW info{};
  // The size of the structure every comctl32 version knows, so the tool is taken without a manifest.
  info.cbSize = TTTOOLINFOW_V1_SIZE;
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = m_page;
  info.uId = reinterpret_cast<UINT_PTR>(control);
  info.lpszText = wide.data();
  ::SendMessageW(m_tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

void Tooltips::Update(HWND control, std::string_view text) {
  if (m_tips == nullptr || control == nullptr) return;
  TOOLINFOW info{};
  info.cbSize = TTTOOLINFOW_V1_SIZE;
  info.hwnd = m_page;
  info.uId = reinterpret_cast<UINT_PTR>(control);
  ::SendMessageW(m_tips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  Add(control, text);
}

}  // namespace tavro::win32
