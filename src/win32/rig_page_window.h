#pragma once
// The rig-control page on Windows: a child dialog made from the page's template table. Every
// user action goes to the page logic (CForm1Dlg) and the controls are repainted from its state;
// the window keeps no rule of its own. Hamlogw.exe, a file of its folder or a shortcut to them
// may be dropped on the page.

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "riglink/data_mode_menu.h"
#include "station/cat_port_menu.h"
#include "riglink/rig_page.h"
#include "win32/com_port_names.h"
#include "win32/dialog_window.h"
#include "win32/tooltips.h"

namespace tavro::win32 {

class NamedControl;

class RigPageWindow final : public DialogWindow<RigPageWindow> {
 public:
  using DropHandler = std::function<void(const std::vector<std::string>& paths)>;

  // `page` must outlive the window. The window registers itself as the page's change listener.
  RigPageWindow(HWND parent, CForm1Dlg& page, DropHandler onDrop);
  ~RigPageWindow();

  void Refresh();
  Tooltips& Tips() { return *m_tips; }
  // The items of the page's own context menu (the CAT ports), opened over the page and any control
  // without a menu of its own.
  using PageMenu = std::function<std::vector<MenuItem>()>;
  void SetPageMenu(PageMenu menu) { m_pageMenu = std::move(menu); }

  // The data-mode menu of a kind selector: one item per choice, the row's checked; an item's
  // command is kDataModeCommandBase plus its DataMode value. The caller destroys it.
  static constexpr UINT kDataModeCommandBase = 0x7100;
  static HMENU MakeDataModeMenu(const DataModeMenu& model);
  // The notice line of `rig` on its group's edge; an empty text hides it.
  void ShowNotice(int rig, const std::string& text);
  // Where the COM selectors' menu writes section Ports; without one the menu stays closed.
  void SetPortMap(IProfile* profile) { m_portMap = profile; }

 private:
  friend class DialogWindow<RigPageWindow>;
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnInit();
  void MakeNoticeLabels();
  void OnCommand(int id, int code);
  void OnDropFiles(HDROP drop);
  // The data-mode menu of a rig row's kind selector; false when `control` is none of them or its
  // kind has no such setting.
  bool OnContextMenu(HWND control, POINT screen);
  // The menu of a network row's COM selector: maps its COM name as PortChoices offers.
  bool OnComMenu(HWND control, POINT screen);
  HWND Item(int id) const { return ::GetDlgItem(m_hwnd, id); }
  int ComboIndex(int id) const;
  std::string Text(int id) const;

  CForm1Dlg& m_page;
  DropHandler m_onDrop;
  std::unique_ptr<Tooltips> m_tips;
  std::unique_ptr<ComPortNames> m_comNames;
  std::vector<std::unique_ptr<NamedControl>> m_names;
  PageMenu m_pageMenu;
  // Set while the controls are repainted, so the change notices they send are not taken for typing.
  bool m_refreshing = false;
  IProfile* m_portMap = nullptr;
};

}  // namespace tavro::win32
