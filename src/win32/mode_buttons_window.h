#pragma once
// The eight mode buttons of the panel page on Windows: clicks and the mode menu (menu 134, by a
// right click, the menu key or Shift+F10) go to the mode-button logic; captions and the lit
// button are repainted from it.

#include <windows.h>

#include <array>
#include <string>

#include "panel/mode_buttons.h"

namespace tavro::win32 {

class ModeButtonsWindow final : public IModeButtonsView {
 public:
  using Buttons = std::array<HWND, kModeButtonCount>;
  ModeButtonsWindow(CModeButtons& logic, HWND page, Buttons buttons);
  ~ModeButtonsWindow() override;
  ModeButtonsWindow(const ModeButtonsWindow&) = delete;
  ModeButtonsWindow& operator=(const ModeButtonsWindow&) = delete;

  // A BN_CLICKED from one of the buttons; false when `control` is none of them.
  bool OnClicked(HWND control);
  // WM_CONTEXTMENU on the page: `control` is the window it was asked over, `screen` the pointer,
  // or (-1, -1) when it came from the keyboard. False when `control` is no mode button.
  bool OnContextMenu(HWND control, POINT screen);
  void Refresh();

  bool HasFocus(int position) const override;
  void CycleEnabled(int position) override;
  void GiveFocus(int position) override;
  void ShowButton(int position, const std::string& caption, bool lit) override;

 private:
  int PositionOf(HWND control) const;
  HMENU BuildMenu(int clicked) const;

  CModeButtons& m_logic;
  HWND m_page;
  Buttons m_buttons;
};

}  // namespace tavro::win32
