// The memory and scan controls of the panel's page reach the memories and the scan, and show
// what those changed. The rules themselves are tested on the memories.

#include "qt/memory_controls_binder.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include "memories/memory_panel.h"
#include "panel/remote_panel.h"
#include "qt_test_app.h"
#include "resources/template103_ids.h"
#include "support/fakes.h"
#include "qt/remote_panel_view.h"

namespace tavro {
namespace {

namespace t103 = template103;

// Sends Qt clicks and typing to the memory and scan controls of a real page and checks both ends:
// what the memories and the scan now hold, and what the widgets show. The binder and the memories
// are given the same ClickModifiers, so the Ctrl and Shift of a click can travel from the Qt event
// to the memory logic. The application must exist before the view is made, and the view, which
// owns the binder, must go before the memories and the panel that both work on.
class MemoryControlsBinderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tavro::testing::EnsureQtApp();
    panel.AttachLink(&state);
    PanelSettings settings;
    settings.stepRow = {1, 1, 1, 3};
    panel.Initialize(settings);
    view = std::make_unique<RemotePanelView>(panel);
    binder = new MemoryControlsBinder(*view, memories, clicks);
  }
  void TearDown() override {
    view.reset();
    memories.Destroy();
    panel.Destroy();
  }

  QAbstractButton* Button(int id) { return qobject_cast<QAbstractButton*>(view->Control(id)); }
  // A press and release with `modifiers` held, as the operator's click arrives.
  void Click(int id, Qt::KeyboardModifiers modifiers) {
    QAbstractButton* target = Button(id);
    // The middle of the button, because QAbstractButton counts a click only if the release still
    // lies on it.
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(target, &press);
    // Qt gives the held buttons as they are after the event, so releasing the one button leaves
    // NoButton.
    QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        modifiers);
    QCoreApplication::sendEvent(target, &release);
  }

  tavro::testing::FakeTimers timers;
  RigLinkState state;
  CMyProjectDlg panel{timers};
  ClickModifiers clicks;
  CMemoryPanel memories{panel, timers, clicks};
  std::unique_ptr<RemotePanelView> view;
  MemoryControlsBinder* binder = nullptr;  // owned by the view
};

TEST_F(MemoryControlsBinderTest, CaptionsShowTheDisplayFormWithItsLeadingBlanks) {
  // Written straight into the state, past the binder, so Refresh has to carry it to the button.
  memories.Controls().captions[0] = "    7.074000";
  binder->Refresh();
  EXPECT_EQ(Button(t103::kMemoryButtons[0])->text(), QString("    7.074000"));
}

TEST_F(MemoryControlsBinderTest, ClicksWithTheirModifiersRecallStoreAndEmpty) {
  panel.SetFrequencyFromText("   14.074000");
  Click(t103::kMemoryButtons[3], Qt::ControlModifier);
  EXPECT_EQ(memories.Controls().captions[3], "   14.074000");
  EXPECT_EQ(Button(t103::kMemoryButtons[3])->text(), QString("   14.074000"));

  // The panel must leave 14.074000 first, or the recall below would prove nothing.
  panel.SetFrequencyFromText("    7.000000");
  Click(t103::kMemoryButtons[3], Qt::NoModifier);
  EXPECT_EQ(state.currentFreq, "   14.074000");

  // Ctrl alone stores; with Shift added the same click empties the memory.
  Click(t103::kMemoryButtons[3], Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(memories.Controls().captions[3], "");
  EXPECT_EQ(Button(t103::kMemoryButtons[3])->text(), QString());
}

TEST_F(MemoryControlsBinderTest, BoxesAndScanButtonsDriveTheScanAndShowItsState) {
  memories.Controls().captions[0] = "    7.000000";
  memories.Controls().captions[1] = "    7.100000";
  binder->Refresh();
  Button(t103::kMemoryChecks[0])->click();
  Button(t103::kMemoryChecks[1])->click();
  EXPECT_TRUE(memories.Controls().ticked[0]);

  Button(t103::kScanStart)->click();
  EXPECT_EQ(memories.Scan().State(), ScanState::Scanning);
  EXPECT_EQ(Button(t103::kScanStart)->text(), QString::fromUtf8("ｽｷｬﾝ中"));
  // Memory 2 was given no caption, yet its box is enabled again once the scan ends, so it is the
  // running scan that locks it. The scanned memory 1 stays open to unticking.
  EXPECT_FALSE(Button(t103::kMemoryChecks[2])->isEnabled());
  EXPECT_TRUE(Button(t103::kMemoryChecks[1])->isEnabled());

  Button(t103::kScanPause)->click();
  EXPECT_EQ(Button(t103::kScanPause)->text(), QString::fromUtf8("再開"));

  // Unticking a scanned memory stops the scan and clears "全".
  Button(t103::kMemoryChecks[1])->click();
  EXPECT_EQ(memories.Scan().State(), ScanState::Idle);
  EXPECT_EQ(Button(t103::kScanStart)->text(), QString::fromUtf8("ｽｷｬﾝ開始"));
  // The scan was paused when it ended, so the pause button has to drop its resume caption too.
  EXPECT_EQ(Button(t103::kScanPause)->text(), QString::fromUtf8("一時停止"));
  EXPECT_TRUE(Button(t103::kMemoryChecks[2])->isEnabled());
}

TEST_F(MemoryControlsBinderTest, AllAndTheScanOptionsReachTheirState) {
  memories.Controls().captions[4] = "   21.000000";
  // Memory 4 has a caption and memory 0 has none, so ticking all reaches box 4 and passes over box
  // 0.
  Button(t103::kMemoryAll)->click();
  EXPECT_TRUE(Button(t103::kMemoryChecks[4])->isChecked());
  EXPECT_FALSE(Button(t103::kMemoryChecks[0])->isChecked());

  Button(t103::kScanContinue)->click();
  EXPECT_TRUE(memories.Controls().continuous);
  Button(t103::kBandWaitOn)->click();
  EXPECT_TRUE(memories.Controls().bandWait);
  auto* seconds = qobject_cast<QLineEdit*>(view->Control(t103::kBandWaitSeconds));
  seconds->setFocus();
  // With the old text selected, insert replaces it instead of adding to it. setText would not do,
  // as it emits no textEdited.
  seconds->selectAll();
  seconds->insert("2.5");  // as typed: textEdited
  EXPECT_EQ(memories.Controls().bandWaitText, "2.5");
}

}  // namespace
}  // namespace tavro
