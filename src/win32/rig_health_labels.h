#pragma once
// What the Windows rig page shows of its ports beyond the template: in each rig row's frame,
// whether the port is open, lost or closed and when the rig last said anything, with the OS
// reason of a lost port as the tooltip. The rules live in PortHealth; this only shows them.

#include <windows.h>

#include <array>

namespace tavro {
class CForm1Dlg;
}

namespace tavro::win32 {

class EventLoop;
class Tooltips;

class RigHealthLabels {
 public:
  // After the station has started (the page's port health exists then). Everything must outlive this.
  RigHealthLabels(HWND page, CForm1Dlg& logic, EventLoop& loop, Tooltips& tips);
  ~RigHealthLabels();
  RigHealthLabels(const RigHealthLabels&) = delete;
  RigHealthLabels& operator=(const RigHealthLabels&) = delete;

  void Refresh();

 private:
  HWND m_page;
  CForm1Dlg& m_logic;
  EventLoop& m_loop;
  Tooltips& m_tips;
  std::array<HWND, 3> m_labels{};
  int m_timer = 0;
};

}  // namespace tavro::win32
