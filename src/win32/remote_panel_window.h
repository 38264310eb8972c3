#pragma once
// The remote panel's page on Windows: a child dialog made from the panel template's table, with
// the jog dial in the dial's place, the click pad framed, the step table, the mode buttons and
// the memories. User actions go to the panel logic; what it reports as changed is repainted from
// its state. The window keeps no rule of its own.

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "panel/panel_controls.h"
#include "win32/dialog_window.h"

namespace tavro {
class CMyProjectDlg;
class CMemoryPanel;
}

namespace tavro::win32 {

class JogDialWindow;
class MemoryControlsWindow;
class NamedControl;
class ModeButtonsWindow;
class Tooltips;

class RemotePanelWindow final : public DialogWindow<RemotePanelWindow>, private IPanelControls {
 public:
  // `panel` and `memories` must outlive the window.
  RemotePanelWindow(HWND parent, CMyProjectDlg& panel, CMemoryPanel& memories);
  ~RemotePanelWindow();

  void Refresh();
  // Enter and Escape, which the main dialog receives as its OK and Cancel.
  void OnEnter();
  bool OnEscape();

 private:
  friend class DialogWindow<RemotePanelWindow>;
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnInit();
  void FrameClickPad();
  void OnCommand(int id, int code, HWND control);
  bool OnStepCommand(int id, int code);
  void ShowDisplay(const std::string& text) override;
  void RepaintDial() override;
  void ShowChecked(int controlId, bool on) override;
  void ShowText(int controlId, const std::string& text) override;
  void ReportBadEdit(int controlId);
  bool InPad(POINT client) const { return ::PtInRect(&m_pad, client) != FALSE; }
  bool InsideMainWindow(POINT screen) const;
  HWND Item(int id) const { return ::GetDlgItem(m_hwnd, id); }

  CMyProjectDlg& m_panel;
  CMemoryPanel& m_memories;
  RECT m_pad{};
  HFONT m_displayFont = nullptr;
  std::unique_ptr<Tooltips> m_tips;
  std::unique_ptr<JogDialWindow> m_dial;
  std::vector<std::unique_ptr<NamedControl>> m_names;
  std::unique_ptr<ModeButtonsWindow> m_modes;
  std::unique_ptr<MemoryControlsWindow> m_memoryControls;
  bool m_refreshing = false;
};

}  // namespace tavro::win32
