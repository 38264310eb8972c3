#pragma once
// Messages the operator must see, in a Windows message box.

#include <windows.h>

#include "platform/message_box.h"
#include "win32/event_loop.h"

namespace tavro::win32 {

class WindowsMessageBox final : public IMessageBox {
 public:
  // `owner` (may be null) is the window the box belongs to.
  explicit WindowsMessageBox(HWND owner = nullptr) : m_owner(owner) {}
  void SetOwner(HWND owner) { m_owner = owner; }
  // The loop whose timers keep running while a box is open; null: none.
  void SetLoop(EventLoop* loop) { m_loop = loop; }
  void Show(const std::string& text, const std::string& caption, MessageIcon icon) override;

 private:
  HWND m_owner;
  EventLoop* m_loop = nullptr;
};

}  // namespace tavro::win32
