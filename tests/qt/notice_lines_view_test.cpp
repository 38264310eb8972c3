// The HAMLOG group's pace line and the remote panel's range line: the text the core words shown
// on the right page, in the warning colour while it warns, and raised to a screen reader once as
// an alert. When a line changes is tested on WindowNoticeLines.

#include "qt/notice_lines_view.h"

#include <QAccessible>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loggers/paced_hamlog_link.h"
#include "panel/remote_panel.h"
#include "qt_test_app.h"
#include "qt/accessible_factory.h"
#include "resources/operator_texts.h"
#include "resources/template102.h"
#include "resources/template103.h"
#include "support/fake_message_bus.h"
#include "support/fakes.h"

namespace tavro {
namespace {

using namespace std::chrono_literals;

// Follows two notices from their cause to a label on screen. Ticks makes the link ask a fake
// HAMLOG window whose answers push a fake clock on, or a test gives the panel a frequency;
// WindowNoticeLines settles what to say, and NoticeLinesView shows it on the page it belongs to
// and reports alerts to a callback, which the fixture records. Slowness is simulated on the clock,
// so no test really waits.
class NoticeLinesViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::EnsureQtApp();
    InstallAccessibleFactory();
    group.use = group.read = true;
    group.folder = "/opt/hamlog/";
    testing::FakeMessageBus::Window w;
    w.className = "TThwin";
    w.executable = "/opt/hamlog/Hamlogw.exe";
    w.answers[0x10006B] = "USB";
    w.answers[0x10006A] = "7.074";
    // Moves the clock on as if the answer had taken that long. answerTakes is read at each call,
    // so a test can change HAMLOG's speed midway.
    w.after = [this](testing::FakeMessageBus::Window&, std::uint32_t) { clock.Advance(answerTakes); };
    bus.Add(std::move(w));
    link.Attach(&group);
    panel.AttachLink(&state);
    panel.Initialize();
    rigPage = std::make_unique<QWidget>();
    panelPage = std::make_unique<QWidget>();
    view = std::make_unique<NoticeLinesView>(*rigPage, *panelPage, lines,
                                             [this](QLabel& label) { alerts.push_back(&label); });
  }
  void TearDown() override {
    // The view's callback writes to alerts, which as the last member is destroyed first, so the
    // view has to end here.
    view.reset();
    link.Attach(nullptr);
  }
  void Ticks(int count) {
    for (int i = 0; i < count; ++i) {
      std::string freq, mode;
      link.ReadHamlog(freq, mode);
      // The link has no worker in this fixture, so the test runs its jobs itself after each read.
      link.RunJobs();
    }
  }

  testing::FakeMessageBus bus;
  testing::FakeClock clock;
  testing::FakeTimers timers;
  HamlogGroup group;
  std::chrono::milliseconds answerTakes{1ms};
  PacedHamlogLink link{bus, clock, PacedHamlogLink::Options{.worker = false}};
  RigLinkState state;
  CMyProjectDlg panel{timers};
  WindowNoticeLines lines{link, panel, clock};
  std::unique_ptr<QWidget> rigPage;
  std::unique_ptr<QWidget> panelPage;
  std::unique_ptr<NoticeLinesView> view;
  std::vector<QObject*> alerts;
};

TEST_F(NoticeLinesViewTest, SlowHamlogIsAWarningOnItsGroupToldOnceAsAnAlert) {
  QLabel* line = view->Label(NoticePlace::kHamlog);
  EXPECT_EQ(line->parentWidget(), rigPage.get());
  EXPECT_EQ(line->objectName(), QString::number(template102::kHamlogNoticeId));
  // The pages are never shown, so isVisible would be false throughout; isVisibleTo tells whether
  // the label would appear if its page did.
  EXPECT_FALSE(line->isVisibleTo(rigPage.get()));
  const QColor normal = rigPage->palette().color(QPalette::WindowText);

  answerTakes = 30ms;
  Ticks(20);
  const QString slow = QString::fromUtf8(JapaneseText(OperatorText::kHamlogSlow));
  EXPECT_TRUE(line->isVisibleTo(rigPage.get()));
  EXPECT_EQ(line->accessibleName(), slow);
  // Cut to its place, the whole text as the tooltip.
  EXPECT_TRUE(line->text() == slow || line->toolTip() == slow) << line->text().toStdString();
  EXPECT_NE(line->palette().color(QPalette::WindowText), normal);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(line)->role(), QAccessible::AlertMessage);
  // Twenty slow rounds give one alert: a warning that stays is not told again.
  EXPECT_EQ(alerts, std::vector<QObject*>{line});

  answerTakes = 2ms;
  Ticks(20);
  EXPECT_EQ(line->accessibleName(), QString::fromUtf8(JapaneseText(OperatorText::kHamlogWell)));
  EXPECT_EQ(line->palette().color(QPalette::WindowText), normal);
  EXPECT_EQ(alerts.size(), 2u);
  // The recovery text stays up for kBackShownFor. Refresh makes the lines look at the moved clock,
  // and hiding the line raises no alert.
  clock.Advance(kBackShownFor);
  lines.Refresh();
  EXPECT_FALSE(line->isVisibleTo(rigPage.get()));
  EXPECT_EQ(alerts.size(), 2u);
}

TEST_F(NoticeLinesViewTest, AFrequencyBeyondThePanelIsSaidBelowItsDisplay) {
  QLabel* line = view->Label(NoticePlace::kPanel);
  EXPECT_EQ(line->parentWidget(), panelPage.get());
  EXPECT_EQ(line->objectName(), QString::number(template103::kRangeNoticeId));
  panel.SetFrequencyFromText("24004.100000");
  EXPECT_TRUE(line->isVisibleTo(panelPage.get()));
  EXPECT_EQ(line->accessibleName().toStdString(),
            "24004.100000 MHz はﾊﾟﾈﾙの範囲外です (0～20000 MHz): 20000.000000 を表示");
  EXPECT_EQ(alerts, std::vector<QObject*>{line});
  // Still out of range, so the warning already stands and the new frequency raises no second
  // alert.
  panel.SetFrequencyFromText("24004.200000");
  EXPECT_EQ(alerts.size(), 1u);
  panel.SetFrequencyFromText("144.100000");
  EXPECT_FALSE(line->isVisibleTo(panelPage.get()));
  EXPECT_EQ(alerts.size(), 1u);
  EXPECT_FALSE(view->Label(NoticePlace::kHamlog)->isVisibleTo(rigPage.get()));
}

}  // namespace
}  // namespace tavro
