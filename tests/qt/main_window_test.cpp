#include "qt/main_window.h"

#include <QCoreApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "qt_test_app.h"
#include "support/memory_profile.h"

namespace tavro {
namespace {

using testing::MemoryProfile;

// A mouse of our own for synthetic events. Qt would otherwise make a default one owned by the
// application, which the shared test application cannot take down cleanly at exit; this one lives
// until the process ends.
const QPointingDevice* TestMouse() {
  static const QPointingDevice* mouse = new QPointingDevice(
      "test mouse", 4242, QInputDevice::DeviceType::Mouse, QPointingDevice::PointerType::Generic,
      QInputDevice::Capability::Position, 1, 3);
  return mouse;
}

QMouseEvent MouseEvent(QEvent::Type type, QWidget* target) {
  return QMouseEvent(type, QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier, TestMouse());
}

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::EnsureQtApp(); }

  std::unique_ptr<CTAVROMainDlg> Make() {
    auto* rig = new QWidget;
    rig->setObjectName("102");
    auto* panel = new QWidget;
    panel->setObjectName("103");
    return std::make_unique<CTAVROMainDlg>(profile, rig, panel);
  }
  static void Settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }

  MemoryProfile profile;
};

TEST_F(MainWindowTest, RestoresTheSavedNormalRectangleAndRewritesItOnClose) {
  profile.Set("Window", "Left", "100");
  profile.Set("window", "TOP", "50");
  profile.Set("Window", "Width", "800");
  profile.Set("Window", "Height", "400");
  auto window = Make();
  window->show();
  Settle();
  EXPECT_EQ(window->geometry(), QRect(QPoint(100, 50), QPoint(899, 449)));  // to 900,450 exclusive

  window->setGeometry(130, 70, 640, 300);
  Settle();
  window.reset();
  using Key = std::pair<std::string, std::string>;
  EXPECT_EQ(profile.writeOrder,
            (std::vector<Key>{{"Window", "Left"}, {"Window", "Top"}, {"Window", "Height"}, {"Window", "Width"}}));
  EXPECT_EQ(profile.GetInt("Window", "Left", 0), 130);
  EXPECT_EQ(profile.GetInt("Window", "Top", 0), 70);
  EXPECT_EQ(profile.GetInt("Window", "Width", 0), 640);
  EXPECT_EQ(profile.GetInt("Window", "Height", 0), 300);
}

TEST_F(MainWindowTest, MissingOrUnusableKeysKeepThePlacementAsCreated) {
  profile.Set("Window", "Left", "-2000");  // off the screen: used as read
  profile.Set("Window", "Width", "0");     // no size at all: a damaged file
  profile.Set("Window", "Height", "tall");
  auto window = Make();
  const WindowPlacement created = window->CreatedPlacement();
  EXPECT_GT(created.width, 300);  // the template's size at its font
  EXPECT_GT(created.height, 150);
  EXPECT_EQ(window->CurrentPlacement(), (WindowPlacement{-2000, created.top, created.width, created.height}));
}

TEST_F(MainWindowTest, OpensOnTheRemotePanelWithTheTitleAndTabsOfTheTemplate) {
  auto window = Make();
  window->show();
  EXPECT_EQ(window->windowTitle(), QString::fromUtf8("TAVRO v1.03 (64bit)  "));
  QTabWidget* tabs = window->findChild<QTabWidget*>("1210");
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(0), QString::fromUtf8("\u3000リグ制御\u3000"));
  EXPECT_EQ(tabs->tabText(1), QString::fromUtf8("\u3000リモコン\u3000"));
  EXPECT_EQ(tabs->tabPosition(), QTabWidget::South);
  EXPECT_EQ(tabs->widget(0)->objectName(), "102");
  EXPECT_EQ(tabs->currentIndex(), 1);
  EXPECT_EQ(tabs->currentWidget()->objectName(), "103");

  window->SetTitle("TAVRO v1.03 (64bit)  ＵＳＢ　　７．０７４０００");
  EXPECT_EQ(window->windowTitle(), QString::fromUtf8("TAVRO v1.03 (64bit)  ＵＳＢ　　７．０７４０００"));
}

TEST_F(MainWindowTest, ResizingKeepsTabsFillingAndTheLinkOnTheBottomEdge) {
  auto window = Make();
  window->show();
  Settle();
  QLabel* link = window->findChild<QLabel*>("1209");
  ASSERT_NE(link, nullptr);
  const QRect linkBefore = link->geometry();

  for (const QSize size : {QSize(1000, 600), QSize(500, 260)}) {
    window->resize(size);
    Settle();
    QTabWidget* tabs = window->Tabs();
    EXPECT_EQ(tabs->geometry(), window->rect());
    EXPECT_EQ(link->geometry().bottom(), tabs->geometry().bottom());
    EXPECT_EQ(link->x(), linkBefore.x());
    EXPECT_EQ(link->width(), linkBefore.width());
    EXPECT_EQ(link->height(), linkBefore.height());
    const QStackedWidget* pageArea = tabs->findChild<QStackedWidget*>();
    ASSERT_NE(pageArea, nullptr);
    EXPECT_EQ(tabs->currentWidget()->size(), pageArea->size());
    EXPECT_LT(pageArea->height(), tabs->height());  // the strip takes its share
  }
}

TEST_F(MainWindowTest, DoubleClickOnTheLinkOpensTheDocumentation) {
  auto window = Make();
  QLabel* link = window->findChild<QLabel*>("1209");
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->toolTip(), QString::fromUtf8("ダブルクリックでサイト閲覧"));
  EXPECT_FALSE(link->text().isEmpty());

  std::vector<QUrl> opened;
  auto doubleClick = [&] {
    QMouseEvent event = MouseEvent(QEvent::MouseButtonDblClick, link);
    QCoreApplication::sendEvent(link, &event);
  };
  window->SetDocumentation(QUrl(), [&](const QUrl& url) { opened.push_back(url); return true; });
  doubleClick();
  EXPECT_TRUE(opened.empty());  // nothing to open: no dead address

  const QUrl readme = QUrl::fromLocalFile("/opt/tavro/README.md");
  window->SetDocumentation(readme);
  QMouseEvent single = MouseEvent(QEvent::MouseButtonPress, link);
  QCoreApplication::sendEvent(link, &single);
  EXPECT_TRUE(opened.empty());  // a single click does nothing
  doubleClick();
  EXPECT_EQ(opened, std::vector<QUrl>{readme});
}

// Escape used to end the whole bridge without a question while a page had the focus, and the
// rigs stopped following. Only the close box, Alt+F4 and the signals close it.
TEST_F(MainWindowTest, EscapeOnEitherPageLeavesTheWindowOpen) {
  auto* rig = new QWidget;
  auto* rigEdit = new QLineEdit(rig);
  auto* panel = new QWidget;
  auto* panelEdit = new QLineEdit(panel);
  CTAVROMainDlg window(profile, rig, panel);
  int finished = 0;
  QObject::connect(&window, &QDialog::finished, [&finished](int) { ++finished; });
  window.show();
  Settle();
  int tab = 0;
  for (QLineEdit* edit : {rigEdit, panelEdit}) {
    SCOPED_TRACE(tab);
    window.Tabs()->setCurrentIndex(tab++);
    Settle();
    for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, modifiers);
      QCoreApplication::sendEvent(edit, &press);
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, modifiers);
      QCoreApplication::sendEvent(edit, &release);
      Settle();
    }
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(finished, 0);
  }
  window.close();  // the close box still closes it
  Settle();
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(finished, 1);
}

// A size saved under another locale or font, or a drag of the border, used to cut the bottom of
// the rig page (the HAMLOG group) off.
TEST_F(MainWindowTest, NeverSmallerThanItsPages) {
  auto* rig = new QWidget;
  rig->setMinimumSize(700, 420);
  profile.Set("Window", "Width", "200");
  profile.Set("Window", "Height", "100");
  CTAVROMainDlg window(profile, rig, new QWidget);
  window.show();
  window.Tabs()->setCurrentIndex(0);
  Settle();
  EXPECT_GE(rig->width(), 700);
  EXPECT_GE(rig->height(), 420);
  window.resize(100, 50);
  Settle();
  EXPECT_GE(rig->width(), 700);
  EXPECT_GE(rig->height(), 420);
}

TEST_F(MainWindowTest, ShowsTheProgramsDialIconAtEverySize) {
  auto window = Make();
  const QIcon icon = window->windowIcon();
  ASSERT_FALSE(icon.isNull());
  for (int size : {16, 32, 48, 256}) {
    SCOPED_TRACE(size);
    const QImage image = icon.pixmap(QSize(size, size)).toImage();
    ASSERT_EQ(image.width(), size);
    EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255);  // a round dial: solid in the middle
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);                  // and clear in the corners
  }
}

}  // namespace
}  // namespace tavro
