// The remote panel's page: built from its template, named for screen readers, and wired so that
// mouse, wheel and keys reach the panel logic. The rules themselves are tested on the logic.

#include "qt/remote_panel_view.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "panel/remote_panel.h"
#include "qt_test_app.h"
#include "resources/template103.h"
#include "support/fakes.h"
#include "qt/jog_dial_widget.h"

namespace tavro {
namespace {

namespace t103 = template103;

// Sends mouse, wheel and key events to a shown page and reads the outcome from the panel logic,
// the widgets and the link state. PanelFreq counts in tens of hertz, so the starting 7.000000 MHz
// is 700,000, and the single step seen in these tests, 100 Hz, is 10. Repeats run on fake timers,
// which a test fires by hand. The view works on the panel, so it is made after Initialize and
// ended before Destroy.
class RemotePanelViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tavro::testing::EnsureQtApp();
    panel.AttachLink(&state);
    panel.Initialize();
    view = std::make_unique<RemotePanelView>(panel);
    // A fixed size lets the tests aim: the centre is at 100, 100, and 100, 20 falls on the ring
    // above it.
    view->Dial()->resize(200, 200);
    view->show();
  }
  void TearDown() override {
    view.reset();
    panel.Destroy();
  }

  void Mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button) {
    // Qt reports the buttons as they are after the event: none once the button is released, but
    // still held on a press and during a drag.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
  }
  void Wheel(QWidget* target, QPoint at, int delta) {
    // The angle is given in eighths of a degree, so a delta of 120 is 15 degrees, one notch of a
    // usual mouse wheel. The pixel delta stays empty.
    QWheelEvent event(QPointF(at), target->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &event);
  }
  bool Key(QWidget* target, int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
    // Qt offers a key that the target ignores to its parents, so true means that the target or a
    // widget above it took the key.
    return event.isAccepted();
  }
  QString Text(int id) { return qobject_cast<QLabel*>(view->Control(id))->text(); }

  tavro::testing::FakeTimers timers;
  RigLinkState state;
  CMyProjectDlg panel{timers};
  std::unique_ptr<RemotePanelView> view;
};

TEST_F(RemotePanelViewTest, TheKeysOfTheDialMemoriesAndModeButtonsAreInTheirDescriptions) {
  struct Case {
    int id;
    const char* keys;
  } cases[] = {{t103::kDial, "PageUp/PageDown"},
               {t103::kMemoryButtons[0], "Ctrl+Shift+Space"},
               {t103::kModeButtons[0], "Shift+F10"}};
  for (const Case& c : cases)
    EXPECT_TRUE(view->Control(c.id)->accessibleDescription().contains(c.keys))
        << c.id << ": " << view->Control(c.id)->accessibleDescription().toStdString();
}

TEST_F(RemotePanelViewTest, EveryControlIsBuiltNamedAndDescribed) {
  for (const t103::ControlSpec& def : t103::Controls()) {
    if (def.id == t103::kStaticId) continue;
    QWidget* widget = view->Control(def.id);
    ASSERT_NE(widget, nullptr) << def.id;
    EXPECT_EQ(widget->objectName(), QString::number(def.id));
    EXPECT_EQ(widget->toolTip(), QString::fromUtf8(def.tooltip.data(), static_cast<qsizetype>(def.tooltip.size())));
    if (def.kind != t103::ControlKind::Display) {
      // The tooltip, then the keys the control takes.
      EXPECT_TRUE(widget->accessibleDescription().startsWith(widget->toolTip())) << def.id;
    }
    if (def.kind != t103::ControlKind::Frame) {
      EXPECT_FALSE(widget->accessibleName().isEmpty()) << def.id;
    }
    // The click pad stays hidden whatever the template says: four bars draw its outline, and the
    // page itself takes the presses inside it.
    EXPECT_EQ(widget->isHidden(), def.hidden || def.id == t103::kClickPad) << def.id;
  }
  EXPECT_EQ(view->Control(t103::kLogSsb)->accessibleName(), QString::fromUtf8("交信ﾛｸﾞSSB を LSB/USB表示"));
  EXPECT_EQ(view->Control(t103::kAngleEdits[2])->accessibleName(), QString::fromUtf8("0.1° 1K"));
  // A step box is named by its column and its row together, since the row's 20K alone would not
  // tell which step it sets.
  EXPECT_EQ(view->Control(t103::kStepBoxes[0][3])->accessibleName(), QString::fromUtf8("Dial 20K"));
  EXPECT_EQ(view->Control(t103::kBandWaitSeconds)->accessibleName(), QString::fromUtf8("BandWait(秒)"));
  EXPECT_EQ(view->Control(t103::kDisplay)->font().pointSize(), 24);
  // The display is read out by its text.
  EXPECT_EQ(view->Control(t103::kDisplay)->accessibleName(), "    7.000000");
  EXPECT_EQ(view->Dial()->focusPolicy(), Qt::StrongFocus);
  // Step boxes are toggle buttons showing the selection of each column.
  auto* box = qobject_cast<QAbstractButton*>(view->Control(t103::kStepBoxes[1][1]));
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isCheckable());
  // Row 1 is the selected step of this column at the start; the step box test below moves it to
  // row 3.
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(qobject_cast<QLineEdit*>(view->Control(t103::kIntervalEdits[4]))->text(), "500");
}

TEST_F(RemotePanelViewTest, ClickPadIsFramedByFourTwoPixelBars) {
  const QRect pad = view->ClickPad();
  EXPECT_EQ(pad, view->Control(t103::kClickPad)->geometry());
  // The top and bottom bars are 4 pixels wider than the pad and so cover the corners, while the
  // side bars have just its height. For a pad at 10, 10 of 100 by 50, the top bar is at 8, 8 with
  // 104 by 2, and the left bar at 8, 10 with 2 by 50.
  EXPECT_EQ(view->Control(t103::kFrameTop)->geometry(), QRect(pad.x() - 2, pad.y() - 2, pad.width() + 4, 2));
  EXPECT_EQ(view->Control(t103::kFrameBottom)->geometry(),
            QRect(pad.x() - 2, pad.y() + pad.height(), pad.width() + 4, 2));
  EXPECT_EQ(view->Control(t103::kFrameLeft)->geometry(), QRect(pad.x() - 2, pad.y(), 2, pad.height()));
  EXPECT_EQ(view->Control(t103::kFrameRight)->geometry(), QRect(pad.x() + pad.width(), pad.y(), 2, pad.height()));
}

TEST_F(RemotePanelViewTest, ADragOnTheDialTunesAndShowsTheFrequency) {
  QWidget* dial = view->Dial();
  Mouse(dial, QEvent::MouseButtonPress, QPoint(100, 20), Qt::LeftButton);  // top of the ring
  EXPECT_TRUE(panel.Dragging());
  // From the centre this point is 60 right and 60 up, so the pointer has gone 45 degrees clockwise
  // from the top, and clockwise raises the frequency.
  Mouse(dial, QEvent::MouseMove, QPoint(160, 40), Qt::LeftButton);  // clockwise, several steps
  EXPECT_GT(panel.PanelFreq(), 700'000);
  EXPECT_EQ(Text(t103::kDisplay), QString::fromStdString(panel.DisplayText()));
  EXPECT_EQ(state.currentFreq, panel.DisplayText());
  Mouse(dial, QEvent::MouseButtonRelease, QPoint(160, 40), Qt::LeftButton);
  EXPECT_FALSE(panel.Dragging());
}

TEST_F(RemotePanelViewTest, APressInTheCentreStepsDownAndRepeatsUntilRelease) {
  QWidget* dial = view->Dial();
  Mouse(dial, QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton);
  EXPECT_FALSE(panel.Dragging());
  EXPECT_EQ(panel.PanelFreq(), 699'990);
  // The press itself has already made one step, from 700,000 to 699,990; each firing of the timer
  // makes one more, and 699,980 is shown as 6.999800.
  ASSERT_TRUE(timers.Fire(kDownRepeatTimerId));
  EXPECT_EQ(panel.PanelFreq(), 699'980);
  EXPECT_EQ(Text(t103::kDisplay), "    6.999800");
  Mouse(dial, QEvent::MouseButtonRelease, QPoint(100, 100), Qt::LeftButton);
  EXPECT_FALSE(timers.IsRunning(kDownRepeatTimerId));
  EXPECT_FALSE(panel.DownRepeat());
}

TEST_F(RemotePanelViewTest, ClickPadRightPressRepeatsUpUntilReleaseOnThePage) {
  const QPoint inside = view->ClickPad().center();
  // The event goes to the page, not to the hidden pad, so the position alone decides whether the
  // press counts. The right button steps up, here at once from 700,000 to 700,010.
  Mouse(view.get(), QEvent::MouseButtonPress, inside, Qt::RightButton);
  EXPECT_TRUE(panel.UpRepeat());
  EXPECT_EQ(panel.PanelFreq(), 700'010);
  Mouse(view.get(), QEvent::MouseButtonRelease, inside, Qt::RightButton);
  EXPECT_FALSE(panel.UpRepeat());
  // Outside the pad a press does nothing.
  Mouse(view.get(), QEvent::MouseButtonPress, QPoint(2, 2), Qt::LeftButton);
  EXPECT_FALSE(panel.DownRepeat());
}

TEST_F(RemotePanelViewTest, AWheelNotchOverTheDialWithWheelOffOnlyCopiesTheFrequency) {
  auto* wheelBox = qobject_cast<QAbstractButton*>(view->Control(t103::kWheel));
  wheelBox->click();  // the operator switches it off
  EXPECT_FALSE(panel.WheelOn());
  EXPECT_FALSE(wheelBox->isChecked());
  // Puts the dial out of step with the panel, so that the copy made by the wheel can be seen. The
  // panel's own frequency must not move, and nothing may reach the link.
  panel.Dial().SetFreq(1);
  Wheel(view->Dial(), QPoint(100, 100), 120);
  EXPECT_EQ(panel.Dial().Freq(), 700'000);
  EXPECT_EQ(panel.PanelFreq(), 700'000);
  EXPECT_EQ(state.currentFreq, "");
}

TEST_F(RemotePanelViewTest, ClickingAStepBoxSelectsItsRow) {
  auto* box = qobject_cast<QAbstractButton*>(view->Control(t103::kStepBoxes[1][3]));
  box->click();
  // The step is in tens of hertz as well: 2000 is 20 kHz, the 20K of row 3.
  EXPECT_EQ(panel.Step10Hz(StepSource::DownUp), 2000);
  EXPECT_TRUE(box->isChecked());
  EXPECT_FALSE(qobject_cast<QAbstractButton*>(view->Control(t103::kStepBoxes[1][1]))->isChecked());
  // Clicking the ticked box again keeps it ticked.
  box->click();
  // Left to itself a checkable button would untick on this second click, but the column must keep
  // a selected step.
  EXPECT_TRUE(box->isChecked());
}

TEST_F(RemotePanelViewTest, StepEditsApplyOnEnterAndEscapeIsSwallowed) {
  auto* edit = qobject_cast<QLineEdit*>(view->Control(t103::kAngleEdits[0]));
  edit->setText("5000");
  // setText emits no textEdited, so the signal that typing would give is sent by hand.
  emit edit->textEdited("5000");
  edit->setFocus();
  EXPECT_TRUE(Key(edit, Qt::Key_Return));
  // 5000 is above the limit, so it is cut to 3600, and the box is rewritten to show the value in
  // use.
  EXPECT_EQ(panel.Steps().Angle(0), 3600);
  EXPECT_EQ(edit->text(), "3600");
  EXPECT_TRUE(Key(edit, Qt::Key_Escape));
  // An accepted Escape goes no further up, so it cannot reach a window that would close on it.
  EXPECT_TRUE(Key(view->Dial(), Qt::Key_Escape));
}

TEST_F(RemotePanelViewTest, DialKeysTuneOneDialStep) {
  EXPECT_TRUE(Key(view->Dial(), Qt::Key_PageUp));
  EXPECT_EQ(panel.PanelFreq(), 700'010);
  EXPECT_TRUE(Key(view->Dial(), Qt::Key_Down));
  EXPECT_TRUE(Key(view->Dial(), Qt::Key_Down));
  // One step up and two down from 700,000 give 700,000 + 10 - 20 = 699,990.
  EXPECT_EQ(panel.PanelFreq(), 699'990);
}

TEST_F(RemotePanelViewTest, NewsFromTheLinkReachesTheDisplay) {
  panel.ShowRigState("14.074000", "USB");
  panel.SetFrequencyFromText("14.074000");
  // The text came in without blanks and is padded on the left to the display's twelve characters;
  // the accessible name has to follow it.
  EXPECT_EQ(Text(t103::kDisplay), "   14.074000");
  EXPECT_EQ(view->Control(t103::kDisplay)->accessibleName(), "   14.074000");
}

}  // namespace
}  // namespace tavro
