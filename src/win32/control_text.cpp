#include "win32/control_text.h"

#include "platform/wide_text_win32.h"

namespace tavro::win32 {

std::string WindowTextUtf8(HWND window) {
  const int length = ::GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int got = ::GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return Narrow(text);
}

void SetTextIfDiffers(HWND window, const std::string& utf8) {
  if (window == nullptr || WindowTextUtf8(window) == utf8) return;
  ::SetWindowTextW(window, Widen(utf8).c_str());
}

bool IsChecked(HWND button) { return ::SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void SetCheckIfDiffers(HWND button, bool on) {
  if (button == nullptr || IsChecked(button) == on) return;
  ::SendMessageW(button, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

void SetEnabledIfDiffers(HWND window, bool on) {
  if (window == nullptr || (::IsWindowEnabled(window) != FALSE) == on) return;
  ::EnableWindow(window, on ? TRUE : FALSE);
}

RECT DialogUnitsToPixels(HWND dialog, const DialogRect& du) {
  RECT r{du.x, du.y, du.x + du.width, du.y + du.height};
  ::MapDialogRect(dialog, &r);
  return r;
}

HWND CreatePageDialog(HWND parent, const std::vector<std::uint8_t>& bytes, DLGPROC proc, LPARAM param) {
  // The template must start on a DWORD; a vector's storage does.
  return ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr),
                                      reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), parent, proc, param);
}

}  // namespace tavro::win32
