#pragma once
// The rig page's COM selectors name the adapters behind them: the tooltip of each selector tells
// which device its COM name is (the name the Device Manager shows and its USB ids), and its
// context menu (right click, Shift+F10, the menu key) lists the ports present by those names and
// selects the one chosen, so an operator picks "the CP210x" rather than guessing a number.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/serial_port_list.h"
#include "riglink/rig_page.h"
#include "win32/tooltips.h"

namespace tavro::win32 {

class ComPortNames {
 public:
  using Lister = std::function<std::vector<SerialPortEntry>()>;
  // `page`, `tips` and the page window must outlive this. `select` takes a rig and a COM index,
  // as the selector would.
  ComPortNames(HWND pageWindow, CForm1Dlg& page, Tooltips& tips, std::function<void(int rig, int comIndex)> select,
               Lister list = {});

  // Looks the ports up afresh (a selector opened, a device plugged in) and shows them.
  void Rescan();
  // Refreshes the tooltips from the rows' COM names.
  void Show();
  // True when `control` is a COM selector and its menu was shown at `at` (screen; -1,-1 from the
  // keyboard).
  bool OnContextMenu(HWND control, POINT at);
  // The selector of rig `rig`, or -1 when `id` is none.
  static int RigOfSelector(int id);

 private:
  std::string DescriptionOf(int comIndex) const;

  HWND m_pageWindow;
  CForm1Dlg& m_page;
  Tooltips& m_tips;
  std::function<void(int, int)> m_select;
  Lister m_list;
  std::vector<SerialPortEntry> m_ports;
  std::vector<std::string> m_shown;  // per rig, the tooltip last set
};

}  // namespace tavro::win32
