// Wiring of the rig rows' link health and the COM selectors' device names; the rules themselves
// are tested on PortHealth and port_map.

#include "qt/rig_link_health_view.h"

#include <QComboBox>
#include <QLabel>
#include <gtest/gtest.h>

#include <memory>

#include "qt_test_app.h"
#include "resources/template102.h"
#include "riglink/rig_page.h"
#include "support/fake_rig_ports.h"
#include "support/fakes.h"
#include "support/memory_profile.h"
#include "qt/rig_page_view.h"

namespace tavro {
namespace {

namespace t102 = template102;

class NullTitle final : public ITitleSink {
 public:
  void ShowModeAndFrequency(const std::string&, const std::string&) override {}
};

TEST(RigLinkHealthViewTest, RowsShowTheirLinkAndSelectorsTheDeviceBehindEachMappedName) {
  testing::EnsureQtApp();
  testing::FakeClock clock;
  testing::FakeTimers timers;
  testing::RecordingMessageBox messages{testing::Boxes::Unexpected};
  IdlePanelLink panel;
  AbsentHamlogLink hamlog;
  NullTitle title;
  testing::MemoryProfile profile;
  profile.Set("Rig2", "Use", "1");
  profile.Set("Rig2", "Com", "2");
  profile.Set("Ports", "COM3", "/dev/serial/by-id/usb-Rig_1234-if00-port0");
  RigPageServices services{messages, clock, timers, panel, hamlog, title, {}, {}};
  services.makePorts = [](std::array<RigRow, kRigCount>&, const IProfile&) {
    return std::make_unique<testing::FakeRigPorts>();
  };
  CForm1Dlg page(services);
  page.Initialize(profile);
  RigPageView view(page);
  auto* health = new RigLinkHealthView(view, page, profile, [] {
    return std::vector<SerialPortEntry>{{"/dev/ttyUSB4", "/dev/serial/by-id/usb-Other-if00-port0"}};
  });

  EXPECT_EQ(health->HealthLabel(0)->text(), "ｸﾛｰｽﾞ");
  EXPECT_EQ(health->HealthLabel(1)->text(), "ｵｰﾌﾟﾝ (未受信)");
  EXPECT_EQ(view.findChild<QLabel*>("1901"), health->HealthLabel(1));

  auto* com = qobject_cast<QComboBox*>(view.Control(t102::kRigRowIds[1].com));
  ASSERT_NE(com, nullptr);
  EXPECT_EQ(com->itemText(2), "COM3");  // the template's text stays
  EXPECT_EQ(com->itemData(2, Qt::ToolTipRole).toString(), "/dev/serial/by-id/usb-Rig_1234-if00-port0");
  EXPECT_EQ(com->itemData(2, Qt::AccessibleDescriptionRole).toString(), "/dev/serial/by-id/usb-Rig_1234-if00-port0");
  EXPECT_FALSE(com->itemData(3, Qt::ToolTipRole).isValid());  // an unmapped name shows nothing extra
  EXPECT_EQ(com->contextMenuPolicy(), Qt::CustomContextMenu);

  health->MapComName(1, "/dev/serial/by-id/usb-Other-if00-port0");
  EXPECT_EQ(profile.GetString("Ports", "COM3", ""), "/dev/serial/by-id/usb-Other-if00-port0");
  EXPECT_EQ(com->itemData(2, Qt::ToolTipRole).toString(), "/dev/serial/by-id/usb-Other-if00-port0");
  health->MapComName(1, "");
  EXPECT_FALSE(com->itemData(2, Qt::ToolTipRole).isValid());
  page.Destroy(profile);
}

}  // namespace
}  // namespace tavro
