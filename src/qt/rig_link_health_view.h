#pragma once
// What the rig page shows of its ports beyond the template: on each rig row's frame, whether the
// port is open, lost (in the warning colour, with the reason), back or closed and when the rig
// last said anything, a line the Tab key stops at; below the groups, the last loss or return while
// it is fresh, told to a screen reader as an alert; on each COM selector, the
// device behind every mapped name (item tooltip and accessible description, so the item texts
// stay), and a context menu that maps the row's COM name to a serial device present or, for a network
// rig, to a server or a rigctld started for it,
// written to section Ports. The rules live in PortHealth and port_map; this only shows them.

#include <QObject>
#include <QTimer>
#include <array>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "platform/serial_port_list.h"
#include "protocols/rig_row.h"
#include "riglink/rig_health_lines.h"

class QLabel;
class QPoint;

namespace tavro {

class CForm1Dlg;
class RigPageView;

// Connects only lambdas and plain members, so it needs no meta-object of its own.
class RigLinkHealthView final : public QObject {
 public:
  using PortLister = std::function<std::vector<SerialPortEntry>()>;
  // After the page's Initialize; `view`, `page` and `profile` must outlive this object, which
  // `view` owns. `listPorts` finds the devices offered for mapping (ListSerialPorts by default).
  RigLinkHealthView(RigPageView& view, CForm1Dlg& page, IProfile& profile, PortLister listPorts = {});
  ~RigLinkHealthView() override;

  // Repaints the health labels and the COM selectors' item tooltips.
  void Refresh();
  QLabel* HealthLabel(int rig) const { return m_labels.at(static_cast<std::size_t>(rig)); }
  // The line below the groups that carries the last loss or return while it is fresh.
  QLabel* AnnouncementLabel() const { return m_announcement; }
  // Maps rig `rig`'s COM name to `device` in section Ports (empty removes the entry), as the
  // selector's menu does; the port opens it the next time it opens.
  void MapComName(int rig, const std::string& device);

 private:
  void RefreshComItems(int rig);
  void ShowLine(int rig, const HealthLine& line);
  void Announce(const std::string& text);
  void ShowMapMenu(int rig, const QPoint& at);

  RigPageView& m_view;
  CForm1Dlg& m_page;
  IProfile& m_profile;
  PortLister m_listPorts;
  std::array<QLabel*, kRigCount> m_labels{};
  QLabel* m_announcement = nullptr;
  std::unique_ptr<RigHealthLines> m_lines;
  QTimer m_clock;  // "heard N s ago" moves on; nothing is asked of any rig for it
};

}  // namespace tavro
