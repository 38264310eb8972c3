// The remote panel as a screen reader and a keyboard user meet it, through Qt's accessibility
// interfaces: names that follow captions, the dial's role and value, the focus a Tab walk
// reports, and lit toggle buttons that stand out in light and dark palettes. (Offscreen, Qt has no
// accessibility bridge and hands no events to an update handler; those are seen over AT-SPI.)

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "memories/memory_panel.h"
#include "panel/remote_panel.h"
#include "qt_test_app.h"
#include "resources/template103_ids.h"
#include "support/fakes.h"
#include "support/memory_profile.h"
#include "qt/jog_dial_widget.h"
#include "qt/main_window.h"
#include "qt/memory_controls_binder.h"
#include "qt/remote_panel_view.h"

namespace tavro {
namespace {

namespace t103 = template103;

QString Name(QObject* object) { return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Name); }

class PanelAccessibility : public ::testing::Test {
 protected:
  void SetUp() override {
    tavro::testing::EnsureQtApp();
    panel.AttachLink(&state);
    panel.Initialize();
    view = new RemotePanelView(panel);
    new MemoryControlsBinder(*view, memories, clicks);
    window = std::make_unique<CTAVROMainDlg>(profile, new QWidget, view);
  }
  void TearDown() override {
    window.reset();
    memories.Destroy();
    panel.Destroy();
  }

  QAbstractButton* Button(int id) const { return qobject_cast<QAbstractButton*>(view->Control(id)); }
  static bool SendKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(target, &press);
    return press.isAccepted();
  }
  void ShowActive() {
    window->show();
    QApplication::setActiveWindow(window.get());
    QCoreApplication::processEvents();
  }

  tavro::testing::FakeTimers timers;
  tavro::testing::MemoryProfile profile;
  RigLinkState state;
  CMyProjectDlg panel{timers};
  ClickModifiers clicks;
  CMemoryPanel memories{panel, timers, clicks};
  RemotePanelView* view = nullptr;  // owned by the window
  std::unique_ptr<CTAVROMainDlg> window;
};

TEST_F(PanelAccessibility, NamesFollowCaptionsThatChangeAtRunTime) {
  QAbstractButton* scan = Button(t103::kScanStart);
  QAbstractButton* pause = Button(t103::kScanPause);
  QAbstractButton* m0 = Button(t103::kMemoryButtons[0]);
  QAbstractButton* m1 = Button(t103::kMemoryButtons[1]);
  QAbstractButton* mode = Button(t103::kModeButtons[0]);
  EXPECT_EQ(Name(m0), "M0 empty");
  EXPECT_EQ(Name(mode), "MODE 1");

  panel.ShowRigState("", "USB");
  panel.ShowMode("USB");  // a mode button learns the radio's mode
  memories.Controls().captions[0] = "    7.000000";
  memories.Controls().captions[1] = "   14.074000";
  memories.Controls().ticked[0] = true;
  memories.Scan().OnScanButton();
  ASSERT_TRUE(memories.Scan().Running());
  memories.Scan().OnPauseButton();

  const struct {
    QAbstractButton* button;
    const char* name;
  } cases[] = {{mode, "USB"}, {m0, "M0 7.000000"}, {m1, "M1 14.074000"}, {scan, "ｽｷｬﾝ中"}, {pause, "再開"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Name(c.button), QString::fromUtf8(c.name)) << c.name;
  }
  memories.Scan().OnScanButton();  // stops it
  EXPECT_EQ(Name(scan), QString::fromUtf8("ｽｷｬﾝ開始"));
  EXPECT_EQ(Name(pause), QString::fromUtf8("一時停止"));
}

TEST_F(PanelAccessibility, DialIsADialWhoseValueIsTheDisplayedFrequency) {
  JogDialWidget* dial = view->Dial();
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(dial);
  ASSERT_NE(iface, nullptr);
  EXPECT_EQ(iface->role(), QAccessible::Dial);
  EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8("ダイヤル"));
  QAccessibleValueInterface* value = iface->valueInterface();
  ASSERT_NE(value, nullptr);
  EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), 7.0);
  EXPECT_DOUBLE_EQ(value->minimumStepSize().toDouble(), 0.0001);  // the Dial column's 100 Hz
  EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), 20000.0);

  // The value is the display's, cut by the step in use as the display is.
  panel.SetFrequencyFromText("    7.012345");
  ASSERT_TRUE(SendKey(dial, Qt::Key_Up));
  EXPECT_EQ(panel.DisplayText(), "    7.012400");
  EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), 7.0124);
  EXPECT_EQ(iface->text(QAccessible::Value), "7.012400");

  // A value set by an assistive tool tunes there.
  value->setCurrentValue(14.074);
  EXPECT_EQ(panel.DisplayText(), "   14.074000");
  EXPECT_EQ(state.currentFreq, "   14.074000");

  // The display itself is reachable from the keyboard and reads the frequency.
  QWidget* display = view->Control(t103::kDisplay);
  EXPECT_TRUE(display->focusPolicy() & Qt::TabFocus);
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(display)->state().focusable);
  EXPECT_EQ(Name(display), "   14.074000");
}

TEST_F(PanelAccessibility, ArrowsTuneByTheDialStepAndPageKeysByTheDownUpStep) {
  panel.SelectStep(StepColumn::Dial, 1);    // 100 Hz
  panel.SelectStep(StepColumn::DownUp, 4);  // 1 MHz
  JogDialWidget* dial = view->Dial();
  const struct {
    int key;
    const char* display;
  } cases[] = {{Qt::Key_Up, "    7.000100"},      {Qt::Key_Right, "    7.000200"}, {Qt::Key_PageUp, "    8.000000"},
               {Qt::Key_PageDown, "    7.000000"}, {Qt::Key_Down, "    7.000100"}, {Qt::Key_Left, "    7.000000"}};
  for (const auto& c : cases) {
    EXPECT_TRUE(SendKey(dial, c.key)) << c.display;
    EXPECT_EQ(panel.DisplayText(), c.display);
  }
}

// Every object of the window's accessible tree that says it has the keyboard focus.
void CollectFocused(QAccessibleInterface* iface, std::vector<QAccessibleInterface*>& out) {
  if (!iface) return;
  if (iface->state().focused) out.push_back(iface);
  for (int i = 0; i < iface->childCount(); ++i) CollectFocused(iface->child(i), out);
}

std::vector<std::pair<QAccessible::Role, QString>> Focused(QWidget& window) {
  std::vector<QAccessibleInterface*> focused;
  CollectFocused(QAccessible::queryAccessibleInterface(&window), focused);
  std::vector<std::pair<QAccessible::Role, QString>> out;
  for (QAccessibleInterface* f : focused) out.emplace_back(f->role(), f->text(QAccessible::Name));
  return out;
}

TEST_F(PanelAccessibility, TabWalkReportsOneNamedFocusAtEachStop) {
  using Seen = std::vector<std::pair<QAccessible::Role, QString>>;
  ShowActive();
  QWidget* bandWait = view->Control(t103::kBandWaitSeconds);
  bandWait->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(bandWait->hasFocus());
  EXPECT_EQ(Focused(*window), (Seen{{QAccessible::EditableText, QString::fromUtf8("BandWait(秒)")}}));

  // Past the last control: the page tabs, named, and nothing unnamed besides.
  SendKey(QApplication::focusWidget(), Qt::Key_Tab);
  const QString panelTab = QString::fromUtf8("リモコン");
  EXPECT_EQ(Focused(*window), (Seen{{QAccessible::PageTabList, panelTab}, {QAccessible::PageTab, panelTab}}));

  // Then round to the top of the page: the frequency display, read by its text.
  SendKey(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(Focused(*window), (Seen{{QAccessible::StaticText, "    7.000000"}}));
  SendKey(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(Focused(*window), (Seen{{QAccessible::Dial, QString::fromUtf8("ダイヤル")}}));
}

// WCAG's relative luminance and contrast ratio.
double Luminance(QColor c) {
  const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
double Contrast(QColor a, QColor b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour covering most of a button's face, its frame left out.
QColor FaceColour(QAbstractButton& button) {
  const QImage image = button.grab().toImage();
  std::map<QRgb, int> counts;
  for (int y = 3; y < image.height() - 3; ++y)
    for (int x = 3; x < image.width() - 3; ++x) ++counts[image.pixel(x, y)];
  return QColor(std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first);
}

// The strongest contrast of any pixel of the button against its face: its caption's.
double CaptionContrast(QAbstractButton& button, QColor face) {
  const QImage image = button.grab().toImage();
  double best = 1.0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) best = std::max(best, Contrast(QColor(image.pixel(x, y)), face));
  return best;
}

QPalette DarkPalette() {
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(45, 45, 45));
  dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
  dark.setColor(QPalette::Base, QColor(30, 30, 30));
  dark.setColor(QPalette::Text, QColor(230, 230, 230));
  dark.setColor(QPalette::Button, QColor(53, 53, 53));
  dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
  dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
  dark.setColor(QPalette::HighlightedText, Qt::white);
  return dark;
}

TEST(LitToggleButtons, StandOutFromUnlitOnesInLightAndDarkPalettes) {
  tavro::testing::EnsureQtApp();
  const QPalette saved = QApplication::palette();
  const struct {
    const char* name;
    QPalette palette;
  } palettes[] = {{"light", QApplication::style()->standardPalette()}, {"dark", DarkPalette()}};
  for (const auto& p : palettes) {
    QApplication::setPalette(p.palette);
    tavro::testing::FakeTimers timers;
    CMyProjectDlg panel(timers);
    panel.Initialize();
    panel.ModeButtons().SetCaption(0, "USB");
    RemotePanelView view(panel);
    view.show();
    auto* mode = qobject_cast<QAbstractButton*>(view.Control(t103::kModeButtons[0]));
    auto* box = qobject_cast<QAbstractButton*>(view.Control(t103::kStepBoxes[0][2]));
    for (QAbstractButton* button : {mode, box}) {
      button->setChecked(false);
      const QColor unlit = FaceColour(*button);
      button->setChecked(true);
      const QColor lit = FaceColour(*button);
      // 3:1 is what a person with low vision needs to tell two states of a control apart.
      EXPECT_GE(Contrast(lit, unlit), 3.0) << p.name << " " << button->objectName().toStdString() << " lit "
                                           << lit.name().toStdString() << " unlit " << unlit.name().toStdString();
    }
    // The caption of a lit button stays readable on its face.
    EXPECT_GE(CaptionContrast(*mode, FaceColour(*mode)), 4.5) << p.name;
  }
  QApplication::setPalette(saved);
}

}  // namespace
}  // namespace tavro
