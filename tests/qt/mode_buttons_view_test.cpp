// The mode buttons on screen: the popup built from menu 134 with the buttons' names, where it
// opens, and the wiring of clicks, focus and lit states to the logic.

#include "qt/mode_buttons_view.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QWidget>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "qt_test_app.h"
#include "panel/remote_panel.h"
#include "resources/menu134.h"
#include "support/fakes.h"
#include "qt/remote_panel_view.h"

namespace tavro {
namespace {

using ::testing::ElementsAre;

// Checks the mode buttons from the contents of their popup up to a whole panel page. The fixture
// names the first three buttons and leaves the rest empty. CModeButtons holds the names and the
// lit mode, ModeButtonsView mirrors them on the QPushButtons and passes clicks and menu choices
// back, and a mode that is taken ends up in the link state's currentMode. No popup waits for a
// user: a test gives the view a runner that is told where the menu would open and returns the
// chosen action. The last test goes through RemotePanelView and the page's own buttons instead.
struct MenuItemSeen {
  std::string text;
  bool enabled;
  int command;
  bool operator==(const MenuItemSeen&) const = default;
};

// Lists one level of the menu without going down into submenus. A separator is written as "-", and
// an action without data reads as command 0, since toInt on an empty QVariant gives 0.
std::vector<MenuItemSeen> Items(const QMenu& menu) {
  std::vector<MenuItemSeen> items;
  for (const QAction* a : menu.actions())
    items.push_back({a->isSeparator() ? "-" : a->text().toStdString(), a->isEnabled(), a->data().toInt()});
  return items;
}

class ModeButtonsViewTest : public ::testing::Test {
 protected:
  ModeButtonsViewTest() {
    panel.resize(400, 300);
    for (int i = 0; i < kModeButtonCount; ++i) {
      auto* b = new QPushButton(&panel);
      // Four to a row: button 5 is in column 1 of row 1, at x 10 + 50 = 60 and y 200 + 30 = 230.
      // The panel is the parent, so it deletes the buttons.
      b->setGeometry(10 + 50 * (i % 4), 200 + 30 * (i / 4), 48, 24);
      // A button without a mode name is expected to fall back to this text as its accessible name.
      b->setToolTip(QString::fromUtf8("MODE 表示と設定(PopupMenu)"));
      buttons[static_cast<std::size_t>(i)] = b;
    }
    logic.SetCaption(0, "USB");
    logic.SetCaption(1, "LSB");
    logic.SetCaption(2, "CW");
  }

  QApplication& app = testing::EnsureQtApp();  // before any widget
  RigLinkState state;
  RigLinkModeRequest request{state};
  CModeButtons logic{request};
  QWidget panel;
  ModeButtonsView::Buttons buttons{};
};

TEST_F(ModeButtonsViewTest, PopupCarriesMenu134WithTheButtonsNames) {
  // Built for position 2, whose own entry in the swap list is marked and disabled, since swapping
  // a position with itself does nothing. The swap commands count up from 32782 by position, so CW
  // at position 2 has 32784. Empty positions are offered too, as a number with no name.
  const auto menu = BuildModeMenu(logic, 2);
  EXPECT_EQ(menu->objectName().toStdString(), "POPUP1");
  EXPECT_THAT(Items(*menu), ElementsAre(MenuItemSeen{"この位置を入れ替える(&X)", true, 0},
                                        MenuItemSeen{"このモード名称を消す(&E)", true, 32781},
                                        MenuItemSeen{"-", true, 0},
                                        MenuItemSeen{"すべてを消す (&D)", true, 32792}));
  const QMenu* swap = menu->actions().at(0)->menu();
  ASSERT_NE(swap, nullptr);
  EXPECT_THAT(Items(*swap), ElementsAre(MenuItemSeen{"1   USB", true, 32782}, MenuItemSeen{"2   LSB", true, 32783},
                                        MenuItemSeen{"3   CW[選択]", false, 32784}, MenuItemSeen{"4   ", true, 32785},
                                        MenuItemSeen{"5   ", true, 32786}, MenuItemSeen{"6   ", true, 32787},
                                        MenuItemSeen{"7   ", true, 32788}, MenuItemSeen{"8   ", true, 32789}));
}

TEST_F(ModeButtonsViewTest, MenuIsCentredOnTheClickOrOnThePanelFromTheKeyboard) {
  // Half the menu's width comes off x, 500 - 120 / 2 = 440, and y stays, so the menu hangs below
  // the point.
  EXPECT_EQ(ModeMenuTopLeft(QPoint(500, 300), QSize(120, 80)), QPoint(440, 300));
  panel.move(100, 50);
  panel.show();
  EXPECT_EQ(ModeMenuAnchor(panel, QPoint(7, 9), false), QPoint(7, 9));
  // For the keyboard the given point is ignored in favour of the panel's centre. The panel was
  // moved off the origin, so a centre left in the panel's own coordinates would not match.
  EXPECT_EQ(ModeMenuAnchor(panel, QPoint(-1, -1), true), panel.mapToGlobal(panel.rect().center()));
}

TEST_F(ModeButtonsViewTest, ButtonsShowTheLogicAndPassTheOperatorsClickOn) {
  ModeButtonsView view(logic, buttons, panel);
  panel.show();
  QApplication::setActiveWindow(&panel);  // focus goes only to a widget in the active window
  EXPECT_TRUE(buttons[0]->isCheckable());
  // No button is named FM yet, so it goes to the first empty one, position 3, which lights up, and
  // the mode reaches the link state.
  logic.ShowMode("FM");
  EXPECT_EQ(buttons[3]->text().toStdString(), "FM");
  EXPECT_TRUE(buttons[3]->isChecked());
  EXPECT_EQ(buttons[3]->accessibleName().toStdString(), "FM");
  EXPECT_EQ(buttons[4]->accessibleName().toStdString(), "MODE 表示と設定(PopupMenu)");
  EXPECT_EQ(state.currentMode, "FM");

  // A click without the focus is not the operator's: the button's look goes back to the logic's.
  buttons[0]->setFocus();
  ASSERT_TRUE(buttons[0]->hasFocus());
  // click() does not move the focus, and a checkable button flips its own check before anyone
  // hears of the click, so that flip has to be undone.
  buttons[1]->click();
  EXPECT_FALSE(buttons[1]->isChecked());
  EXPECT_TRUE(buttons[3]->isChecked());
  EXPECT_EQ(state.currentMode, "FM");

  buttons[1]->setFocus();
  ASSERT_TRUE(buttons[1]->hasFocus());
  buttons[1]->click();
  EXPECT_TRUE(buttons[1]->isChecked());
  EXPECT_FALSE(buttons[3]->isChecked());
  EXPECT_EQ(state.currentMode, "LSB");
}

TEST_F(ModeButtonsViewTest, RightClickOnAButtonRunsTheChosenCommand) {
  ModeButtonsView view(logic, buttons, panel);
  panel.show();
  std::optional<QPoint> shownAt;
  std::vector<std::string> offered;
  // Takes the place of the popup's event loop. Action 0 of the menu is the swap submenu, and
  // action 0 in there swaps the clicked position 2 with position 0.
  view.SetMenuRunner([&](QMenu& menu, QPoint topLeft) -> QAction* {
    shownAt = topLeft;
    for (QAction* a : menu.actions().at(0)->menu()->actions()) offered.push_back(a->text().toStdString());
    return menu.actions().at(0)->menu()->actions().at(0);  // swap with position 0
  });
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(3, 3), QPoint(600, 400));
  QCoreApplication::sendEvent(buttons[2], &click);
  ASSERT_TRUE(shownAt.has_value());
  EXPECT_EQ(shownAt->y(), 400);
  // Centring puts the left edge somewhere left of x 600; the exact value depends on the menu's
  // width and so on the font.
  EXPECT_LT(shownAt->x(), 600);
  EXPECT_EQ(offered.at(2), "3   CW[選択]");
  EXPECT_EQ(buttons[0]->text().toStdString(), "CW");
  EXPECT_EQ(buttons[2]->text().toStdString(), "USB");

  // Elsewhere on the panel the request is not the mode menu's.
  shownAt.reset();
  // The same coordinates as before, so what differs is the widget that receives the event.
  QContextMenuEvent elsewhere(QContextMenuEvent::Mouse, QPoint(3, 3), QPoint(600, 400));
  QCoreApplication::sendEvent(&panel, &elsewhere);
  EXPECT_FALSE(shownAt.has_value());
}

TEST_F(ModeButtonsViewTest, AfterASwapFromTheKeyboardTheFocusStaysOnTheButtonTheMenuWasOpenedOn) {
  ModeButtonsView view(logic, buttons, panel);
  panel.show();
  QApplication::setActiveWindow(&panel);  // focus goes only to a widget in the active window
  buttons[1]->setFocus();
  ASSERT_TRUE(buttons[1]->hasFocus());
  view.SetMenuRunner([](QMenu& menu, QPoint) -> QAction* {
    return menu.actions().at(0)->menu()->actions().at(2);  // swap with position 2
  });
  QKeyEvent shiftF10(QEvent::KeyPress, Qt::Key_F10, Qt::ShiftModifier);
  QCoreApplication::sendEvent(buttons[1], &shiftF10);
  EXPECT_EQ(buttons[1]->text().toStdString(), "CW");
  // LSB and CW have changed places, but the focus belongs to the position and does not follow LSB
  // to button 2.
  EXPECT_EQ(QApplication::focusWidget(), buttons[1]);
}

TEST_F(ModeButtonsViewTest, NoChoiceChangesNothing) {
  ModeButtonsView view(logic, buttons, panel);
  view.SetMenuRunner([](QMenu&, QPoint) -> QAction* { return nullptr; });
  // The runner returns null, as when the operator closes the popup without choosing, and that must
  // not be taken for a command.
  QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0), QPoint(0, 0));
  QCoreApplication::sendEvent(buttons[0], &key);
  EXPECT_EQ(buttons[0]->text().toStdString(), "USB");
}

TEST_F(ModeButtonsViewTest, ShiftF10OpensTheMenuAsTheMenuKeyDoes) {
  ModeButtonsView view(logic, buttons, panel);
  panel.move(100, 50);
  panel.show();
  std::optional<QPoint> shownAt;
  view.SetMenuRunner([&](QMenu& menu, QPoint topLeft) -> QAction* {
    shownAt = topLeft;
    return menu.actions().at(1);  // clear this mode name
  });
  QKeyEvent plainF10(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
  QCoreApplication::sendEvent(buttons[2], &plainF10);
  EXPECT_FALSE(shownAt.has_value());
  QKeyEvent shiftF10(QEvent::KeyPress, Qt::Key_F10, Qt::ShiftModifier);
  QCoreApplication::sendEvent(buttons[2], &shiftF10);
  ASSERT_TRUE(shownAt.has_value());
  // Opened from the keyboard: on the panel's centre, not at some pointer position.
  EXPECT_EQ(shownAt->y(), panel.mapToGlobal(panel.rect().center()).y());
  EXPECT_EQ(buttons[2]->text().toStdString(), "");
  EXPECT_EQ(buttons[0]->text().toStdString(), "USB");
}

TEST(RemotePanelModeButtons, PageButtonsFollowThePanelsModeButtons) {
  testing::EnsureQtApp();
  testing::FakeTimers timers;
  RigLinkState state;
  CMyProjectDlg panel(timers);
  panel.AttachLink(&state);
  panel.Initialize();
  RemotePanelView view(panel);
  panel.ShowRigState("", "FM");
  panel.ShowMode("FM");
  // The object name is the control's id. No button on this page had a name before, so FM lands on
  // the first one, while 1241, the eighth, is still empty and is read out by its number.
  auto* first = view.findChild<QPushButton*>("1234");
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isCheckable());
  EXPECT_EQ(first->text().toStdString(), "FM");
  EXPECT_TRUE(first->isChecked());
  EXPECT_EQ(state.currentMode, "FM");
  EXPECT_EQ(view.findChild<QPushButton*>("1241")->accessibleName().toStdString(), "MODE 8");
}

}  // namespace
}  // namespace tavro
