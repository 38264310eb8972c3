#pragma once
// A dialog whose procedure is a member of the object that owns it. The object rides in the
// dialog's DWLP_USER from WM_INITDIALOG on, so every later message reaches it, and none does once
// it has let go of the window.
//
// `Window` derives publicly from DialogWindow<Window> and declares it a friend for these two:
//   void OnInit();  // WM_INITDIALOG, with Handle() set
//   INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);  // every message after it
// `kSystemFocus` lets the system give the first control the focus at WM_INITDIALOG: a top-level
// dialog wants that, a page inside another dialog leaves the focus to it.

#include <windows.h>

#include <cstdint>
#include <vector>

#include "win32/control_text.h"

namespace tavro::win32 {

template <class Window, bool kSystemFocus = false>
class DialogWindow {
 public:
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;

  HWND Handle() const { return m_hwnd; }

 protected:
  DialogWindow() = default;
  ~DialogWindow() { DestroyDialog(); }

  // Makes the dialog from template `bytes` on `parent` (nullptr for a top-level window). OnInit
  // runs before this returns.
  void MakeDialog(HWND parent, const std::vector<std::uint8_t>& bytes) {
    m_hwnd = CreatePageDialog(parent, bytes, &Proc, reinterpret_cast<LPARAM>(this));
  }
  // Messages stop reaching the object, then the window goes. A window calls it from its destructor
  // where its own parts may outlive the window; safe to call twice.
  void DestroyDialog() {
    if (m_hwnd == nullptr) return;
    ::SetWindowLongPtrW(m_hwnd, DWLP_USER, 0);
    ::DestroyWindow(m_hwnd);
    m_hwnd = nullptr;
  }

  HWND m_hwnd = nullptr;

 private:
  static INT_PTR CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
      auto* self = static_cast<Window*>(reinterpret_cast<DialogWindow*>(lParam));
      ::SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
      self->m_hwnd = hwnd;
      self->OnInit();
      return kSystemFocus ? TRUE : FALSE;
    }
    auto* self = reinterpret_cast<DialogWindow*>(::GetWindowLongPtrW(hwnd, DWLP_USER));
    return self ? static_cast<Window*>(self)->OnMessage(message, wParam, lParam) : FALSE;
  }
};

}  // namespace tavro::win32
