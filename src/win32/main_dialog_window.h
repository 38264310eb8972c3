#pragma once
// The program's one top-level window on Windows: the tab control with the rig-control page and
// the remote panel, the tab strip along the bottom, the link line at the foot that opens the
// documentation, and the title the poll cycle writes. It restores its placement from the settings
// file when made and saves it when destroyed.

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "station/window_placement.h"
#include "win32/dialog_window.h"
#include "win32/tooltips.h"

namespace tavro {
class IProfile;
}

namespace tavro::win32 {

class MainDialogWindow final : public DialogWindow<MainDialogWindow, true> {
 public:
  // Makes a page as a child of the main dialog.
  using PageFactory = std::function<HWND(HWND mainDialog)>;
  struct Callbacks {
    std::function<void()> onClose;   // the close box, Alt+F4
    std::function<void()> onEnter;   // Enter on the panel page
    std::function<bool()> onEscape;  // Escape on the panel page
  };

  // `profile` must outlive the window. `documentation` is a file path; empty makes the link inert.
  MainDialogWindow(IProfile& profile, std::string documentation, Callbacks callbacks);
  ~MainDialogWindow();

  // The two pages, made by the caller on this window; then the window is laid out, placed and shown.
  void SetPages(HWND rigPage, HWND remotePanel);
  void SetTitle(const std::string& utf8);
  void SetIcons(HICON big, HICON small);
  // Saves the placement; runs once, from the destructor unless called earlier.
  void OnDestroy();
  WindowPlacement CurrentPlacement() const;

 private:
  friend class DialogWindow<MainDialogWindow, true>;
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnInit();
  void Layout();
  void ShowPage(int index);
  void RestorePlacement();
  RECT FrameAround(RECT client) const;
  SIZE ClientSizeForPages() const;

  IProfile& m_profile;
  std::string m_documentation;
  Callbacks m_callbacks;
  HWND m_tabs = nullptr;
  HWND m_link = nullptr;
  HWND m_pages[2] = {nullptr, nullptr};
  HFONT m_linkFont = nullptr;
  std::unique_ptr<Tooltips> m_tips;
  WindowPlacement m_created;
  bool m_destroyed = false;
};

}  // namespace tavro::win32
