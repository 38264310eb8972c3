#pragma once
// Messages the operator must see, in a Windows message box.

#include <windows.h>

#include "platform/message_box.h"

namespace tavro::win32 {

class WindowsMessageBox final : public IMessageBox {
 public:
  // `owner` (may be null) is the window the box belongs to.
  explicit WindowsMessageBox(HWND owner = nullptr) : m_owner(owner) {}
  void SetOwner(HWND owner) { m_owner = owner; }
  void Show(const std::string& text, const std::string& caption, MessageIcon icon) override;

 private:
  HWND m_owner;
};

}  // namespace tavro::win32
