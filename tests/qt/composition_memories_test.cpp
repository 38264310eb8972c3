// The window's panel tab carries the memories and the scan: a memory recalled by its button
// reaches the rig link, and a scan started there steps on the program's own timers.

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <gtest/gtest.h>

#include "qt/composition.h"
#include "platform/scratch_folder.h"
#include "qt_test_app.h"
#include "recording_window_box.h"
#include "riglink/rig_page.h"
#include "qt/main_window.h"

namespace tavro {
namespace {

TEST(GuiCompositionMemories, MemoryButtonsAndTheScanWorkOnThePanelTab) {
  testing::EnsureQtApp();
  testing::ScratchFolder folder;
  testing::RecordingWindowBox boxes;
  GuiComposition composition(folder.File("tavro.ini"), boxes, QUrl());
  QWidget* panelTab = composition.MainWindow().Tabs()->widget(1);
  ASSERT_NE(panelTab, nullptr);
  MemoryControls& controls = composition.Memories().Controls();
  controls.captions[0] = "   14.074000";
  controls.captions[1] = "   14.080000";
  controls.ticked[0] = controls.ticked[1] = true;

  auto* memory0 = panelTab->findChild<QAbstractButton*>("1213");
  ASSERT_NE(memory0, nullptr);
  memory0->click();
  EXPECT_EQ(composition.RigPage().State().currentFreq, "   14.074000");

  auto* start = panelTab->findChild<QAbstractButton*>("1223");
  ASSERT_NE(start, nullptr);
  start->click();
  EXPECT_EQ(start->text(), QString::fromUtf8("ｽｷｬﾝ中"));
  EXPECT_TRUE(composition.Panel().ScanRunning());

  // The scan's own timer moves the panel on; a generous bound, as the machine may be busy.
  QElapsedTimer waited;
  waited.start();
  while (composition.Panel().PanelFreq() == 1407400 && waited.elapsed() < 20000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  EXPECT_GT(composition.Panel().PanelFreq(), 1407400);
  EXPECT_EQ(composition.Panel().ScanDirection(), 1);

  start->click();
  EXPECT_FALSE(composition.Panel().ScanRunning());
  EXPECT_EQ(start->text(), QString::fromUtf8("ｽｷｬﾝ開始"));
}

}  // namespace
}  // namespace tavro
