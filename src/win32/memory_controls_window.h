#pragma once
// The memory buttons, their scan boxes and the scan controls of the panel page on Windows. A
// memory click reads Ctrl and Shift through the station's key state, as held at the click; the
// controls are repainted from the memory logic.

#include <windows.h>

#include "memories/scan_panel.h"

namespace tavro {
class CMemoryPanel;
}

namespace tavro::win32 {

// Ctrl and Shift as the thread's input stood when the message being handled was sent: while a
// memory button's click is handled, the keys held at that click.
class HeldKeys final : public IKeyState {
 public:
  KeyModifiers Modifiers() const override;
};

class MemoryControlsWindow {
 public:
  MemoryControlsWindow(HWND page, CMemoryPanel& memories);
  ~MemoryControlsWindow();
  MemoryControlsWindow(const MemoryControlsWindow&) = delete;
  MemoryControlsWindow& operator=(const MemoryControlsWindow&) = delete;

  // A WM_COMMAND of the page; false when `id` is none of the memory controls.
  bool OnCommand(int id, int code);
  void Refresh();

 private:
  HWND Item(int id) const { return ::GetDlgItem(m_page, id); }

  HWND m_page;
  CMemoryPanel& m_memories;
  bool m_refreshing = false;
};

}  // namespace tavro::win32
