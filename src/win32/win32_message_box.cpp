/*
 * Shows a message in a modal box with an OK button and returns once it is dismissed.
 */
#include "win32/win32_message_box.h"

#include "platform/wide_text_win32.h"

namespace tavro::win32 {

void WindowsMessageBox::Show(const std::string& text, const std::string& caption, MessageIcon icon) {
  const UINT style = icon == MessageIcon::Error     ? MB_ICONERROR
                     : icon == MessageIcon::Warning ? MB_ICONWARNING
                                                    : MB_ICONINFORMATION;
  // Must live until MessageBoxW returns, as that call blocks here.
  EventLoop::ModalScope keepRelaying(m_loop);
  ::MessageBoxW(m_owner, Widen(text).c_str(), Widen(caption).c_str(), MB_OK | style);
}

}  // namespace tavro::win32
