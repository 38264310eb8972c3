// Wiring of the rig rows' link health and the COM selectors' device names; the rules themselves
// are tested on PortHealth and port_map.

#include "qt/rig_link_health_view.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "qt_test_app.h"
#include "resources/template102.h"
#include "riglink/rig_page.h"
#include "support/fake_rig_ports.h"
#include "support/fakes.h"
#include "support/memory_profile.h"
#include "riglink/rig_notices.h"
#include "qt/accessible_factory.h"
#include "qt/rig_notice_labels.h"
#include "qt/rig_page_view.h"

namespace tavro {
namespace {

namespace t102 = template102;

// Drops both strings; the services need a title sink, but nothing here looks at the title.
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
  // The stored number is the selector's index, which starts at 0, so 2 means COM3. That is why the
  // mapping below is keyed COM3 and the checks look at item 2.
  profile.Set("Rig2", "Com", "2");
  profile.Set("Ports", "COM3", "/dev/serial/by-id/usb-Rig_1234-if00-port0");
  RigPageServices services{messages, clock, timers, panel, hamlog, title, {}, {}};
  services.makePorts = [](std::array<RigRow, kRigCount>&, const IProfile&) {
    return std::make_unique<testing::FakeRigPorts>();
  };
  CForm1Dlg page(services);
  page.Initialize(profile);
  RigPageView view(page);
  // The lambda replaces the search for serial devices with one fixed entry, so the result does not
  // depend on what is plugged into the machine running the test.
  auto* health = new RigLinkHealthView(view, page, profile, [] {
    return std::vector<SerialPortEntry>{{"/dev/ttyUSB4", "/dev/serial/by-id/usb-Other-if00-port0"}};
  });

  EXPECT_EQ(health->HealthLabel(0)->text(), "ｸﾛｰｽﾞ");
  // Rig2 was stored as in use, so Initialize has opened its port, but the fake has delivered
  // nothing yet. Rig1 has no stored use and stays closed.
  EXPECT_EQ(health->HealthLabel(1)->text(), "ｵｰﾌﾟﾝ (未受信)");
  EXPECT_EQ(view.findChild<QLabel*>("1901"), health->HealthLabel(1));

  auto* com = qobject_cast<QComboBox*>(view.Control(t102::kRigRowIds[1].com));
  ASSERT_NE(com, nullptr);
  EXPECT_EQ(com->itemText(2), "COM3");  // the template's text stays
  // The same path goes under two roles: the tooltip for the pointer and the accessible description
  // for screen readers.
  EXPECT_EQ(com->itemData(2, Qt::ToolTipRole).toString(), "/dev/serial/by-id/usb-Rig_1234-if00-port0");
  EXPECT_EQ(com->itemData(2, Qt::AccessibleDescriptionRole).toString(), "/dev/serial/by-id/usb-Rig_1234-if00-port0");
  EXPECT_FALSE(com->itemData(3, Qt::ToolTipRole).isValid());  // an unmapped name shows nothing extra
  EXPECT_EQ(com->contextMenuPolicy(), Qt::CustomContextMenu);

  // The first argument is the row, not the COM number: the name mapped is the one the row has
  // selected, here COM3. Both the profile and the item's texts must follow.
  health->MapComName(1, "/dev/serial/by-id/usb-Other-if00-port0");
  EXPECT_EQ(profile.GetString("Ports", "COM3", ""), "/dev/serial/by-id/usb-Other-if00-port0");
  EXPECT_EQ(com->itemData(2, Qt::ToolTipRole).toString(), "/dev/serial/by-id/usb-Other-if00-port0");
  // An empty device takes the mapping away, so the item is left with no tooltip at all, not an
  // empty one.
  health->MapComName(1, "");
  EXPECT_FALSE(com->itemData(2, Qt::ToolTipRole).isValid());
  page.Destroy(profile);
}

// A page with Rig 2 open on COM2 (stored index 1), its port line and its notice label, all over
// fakes. The tests change the fake port or the standing notices, then refresh the lines and read
// the labels.
class RigLinesOnThePage : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::EnsureQtApp();
    // Installed before any widget exists, because Qt keeps the accessible object made at the first
    // query; a factory added later would not replace it.
    InstallAccessibleFactory();
    profile.Set("Rig2", "Use", "1");
    profile.Set("Rig2", "Com", "1");
    page.Initialize(profile);
    view = std::make_unique<RigPageView>(page);
    health = new RigLinkHealthView(*view, page, profile, [] { return std::vector<SerialPortEntry>{}; });
    notices = std::make_unique<RigNoticeLabels>(*view, standing);
    view->show();
  }
  void TearDown() override {
    // The labels and the view go first, while the page they were built on is still alive.
    notices.reset();
    view.reset();
    page.Destroy(profile);
  }
  // One second of the page: the port checks, then the lines.
  void Second() {
    // The clock moves before the timer fires, so the port check sees the second as elapsed, and
    // the refresh comes last to draw what the check found.
    clock.Advance(std::chrono::seconds(1));
    timers.Fire(kPortHealthTimerId);
    health->Refresh();
  }

  testing::FakeClock clock;
  testing::FakeTimers timers;
  testing::RecordingMessageBox messages{testing::Boxes::Unexpected};
  IdlePanelLink panel;
  AbsentHamlogLink hamlog;
  NullTitle title;
  testing::MemoryProfile profile;
  testing::FakeRigPorts* ports = nullptr;
  // Initialised in place from the members above it, so those must stay declared before it, and
  // page after it. The factory also writes to ports, whose own initialiser must have run by then.
  RigPageServices services = [this] {
    RigPageServices made{messages, clock, timers, panel, hamlog, title, {}, {}};
    made.makePorts = [this](std::array<RigRow, kRigCount>&, const IProfile&) {
      auto fake = std::make_unique<testing::FakeRigPorts>();
      // The page takes ownership of the fake; this plain pointer lets a test unplug and replug it
      // while the page lives.
      ports = fake.get();
      return fake;
    };
    return made;
  }();
  CForm1Dlg page{services};
  std::unique_ptr<RigPageView> view;
  RigLinkHealthView* health = nullptr;
  RigNotices standing;
  std::unique_ptr<RigNoticeLabels> notices;
};

TEST_F(RigLinesOnThePage, NoticeAndPortLineEachKeepTheirOwnPlaceAndCoverOnlyTheirText) {
  RigRow row;
  row.kind = 3;
  row.digits = "8";
  SendPlan plan;
  // 144.3 MHz is 144300000 Hz, nine digits, while the row allows 8. The plan says the send was
  // skipped for that reason, which Judge turns into the notice.
  plan.freqTried = true;
  plan.freqSkip = SendSkip::kTooManyDigits;
  plan.dialMHz = 144.3;
  standing.Judge(1, row, plan, "");
  notices->Refresh(1);

  auto* notice = view->findChild<QLabel*>("RigNotice2");
  QLabel* port = health->HealthLabel(1);
  ASSERT_NE(notice, nullptr);
  ASSERT_TRUE(notice->isVisible());
  EXPECT_EQ(notice->text(), "144.300000 MHz は8桁に収まりません");
  EXPECT_FALSE(notice->geometry().intersects(port->geometry()))
      << "notice " << notice->geometry().x() << "+" << notice->geometry().width() << ", port "
      << port->geometry().x() << "+" << port->geometry().width();
  // Each hides the frame's top line only where its text is.
  const QRect frame = view->Control(t102::kRigRowIds[1].group)->geometry();
  // Both labels are children lying over the frame, so one wider than its text would blank out more
  // of the line. Four pixels are allowed beyond the text.
  for (QLabel* line : {notice, port}) {
    EXPECT_LE(line->width(), line->fontMetrics().horizontalAdvance(line->text()) + 4) << line->text().toStdString();
    // On the frame's top edge, as its caption is, and inside its ends.
    EXPECT_EQ(line->y(), frame.y()) << line->text().toStdString();
    // The caption's width is measured in the label's own font, so the line must start to the right
    // of where " Rig 2" ends.
    EXPECT_GE(line->x(), frame.x() + line->fontMetrics().horizontalAdvance(" Rig 2")) << line->text().toStdString();
    EXPECT_LE(line->geometry().right(), frame.right()) << line->text().toStdString();
  }
  EXPECT_LT(port->width() + notice->width(), frame.width() * 2 / 3);
}

TEST_F(RigLinesOnThePage, ALostPortIsAWarningWithItsReasonAnnouncedOnceAndBackForAWhile) {
  QLabel* port = health->HealthLabel(1);
  // Taken before the port is lost, to compare with the warning colour and with the colour after
  // recovery.
  const QColor normal = port->palette().color(QPalette::WindowText);
  EXPECT_EQ(port->focusPolicy(), Qt::TabFocus);  // a stop of the Tab walk, read with its state
  // The focus chain also holds widgets that take no focus, such as captions, so both walks step
  // over them to reach the real Tab stops.
  QWidget* next = port->nextInFocusChain();
  while (next->focusPolicy() == Qt::NoFocus) next = next->nextInFocusChain();
  EXPECT_EQ(next, view->Control(t102::kRigRowIds[1].use)) << "Tab goes from the port line to its row";
  QWidget* previous = port->previousInFocusChain();
  while (previous->focusPolicy() == Qt::NoFocus) previous = previous->previousInFocusChain();
  EXPECT_EQ(previous, view->Control(t102::kRigRowIds[0].digits)) << "and comes to it from the row above";
  EXPECT_EQ(port->accessibleName(), "Rig 2 ﾎﾟｰﾄ");
  EXPECT_EQ(port->accessibleDescription(), "ｵｰﾌﾟﾝ (未受信)");
  ports->Unplug(1, "/dev/serial/by-id/usb-Rig_1234-if00-port0", "the device hung up");
  Second();
  // The reason comes first, so a line cut for its place still says why.
  EXPECT_THAT(port->text().toStdString(), ::testing::StartsWith("切断: the device hung up"));
  // The description carries the whole message with the device path, whereas the visible text is
  // checked just for its beginning because it may be cut.
  EXPECT_EQ(port->accessibleDescription(), "切断: the device hung up (/dev/serial/by-id/usb-Rig_1234-if00-port0)");
  EXPECT_NE(port->palette().color(QPalette::WindowText), normal);
  QLabel* alert = health->AnnouncementLabel();
  EXPECT_TRUE(alert->isVisible());
  // TAVRO_SHOT_DIR keeps a picture of the page as it stands now, a notice beside the loss.
  if (const char* dir = std::getenv("TAVRO_SHOT_DIR")) {
    RigRow row;
    row.kind = 3;
    row.digits = "8";
    SendPlan plan;
    plan.freqTried = true;
    plan.freqSkip = SendSkip::kTooManyDigits;
    plan.dialMHz = 144.3;
    standing.Judge(1, row, plan, "");
    notices->Refresh(1);
    view->grab().save(QString::fromUtf8(dir) + "/rig-page-lost.png");
  }
  // The announcement names the rig and the COM port as well, since it is heard away from the row
  // it concerns.
  EXPECT_EQ(alert->accessibleName(), "Rig 2 COM2 切断: the device hung up (/dev/serial/by-id/usb-Rig_1234-if00-port0)");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(alert)->role(), QAccessible::AlertMessage);

  ports->Replug(1);
  Second();
  EXPECT_EQ(port->text(), "復帰 (未受信)");
  EXPECT_EQ(port->palette().color(QPalette::WindowText), normal);
  EXPECT_EQ(alert->accessibleName(), "Rig 2 COM2 復帰");
  // The recovery text is temporary: ten more seconds bring back the ordinary open state, still
  // without reception, and hide the announcement.
  for (int i = 0; i < 10; ++i) Second();
  EXPECT_EQ(port->text(), "ｵｰﾌﾟﾝ (未受信)");
  EXPECT_FALSE(alert->isVisible());
}

}  // namespace
}  // namespace tavro
