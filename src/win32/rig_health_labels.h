#pragma once
// What the Windows rig page shows of its ports beyond the template: on each rig row's frame,
// whether the port is open, lost (in the warning colour, with the reason), back or closed and when
// the rig last said anything, a line the Tab key stops at, just before its row's controls; below
// the groups, the last loss or return while it is fresh, raised to a screen reader as an alert.
// The rules live in PortHealth and RigHealthLines; this only shows them.

#include <windows.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "riglink/rig_health_lines.h"

namespace tavro {
class CForm1Dlg;
}

namespace tavro::win32 {

class EventLoop;
class NamedControl;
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
  void ShowLine(int rig, const HealthLine& line);
  void Announce(const std::string& text);

  HWND m_page;
  CForm1Dlg& m_logic;
  EventLoop& m_loop;
  Tooltips& m_tips;
  std::array<HWND, 3> m_labels{};
  std::array<std::string, 3> m_lineTexts{};
  HWND m_announcement = nullptr;
  std::string m_announced;
  std::vector<std::unique_ptr<NamedControl>> m_names;
  std::unique_ptr<RigHealthLines> m_lines;
  int m_timer = 0;
};

}  // namespace tavro::win32
