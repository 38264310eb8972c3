// The windowed program's wiring: the rig-control page sits on the first tab, shows the loaded
// settings, drives the main window's title from its poll cycle and saves its sections at close.

#include "qt/composition.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QAbstractButton>
#include <QGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "platform/scratch_folder.h"
#include "qt_test_app.h"
#include "support/scoped_language.h"
#include "recording_window_box.h"
#include "support/pty.h"
#include "riglink/poll_cycle.h"
#include "riglink/rig_page.h"
#include "riglink/window_title.h"
#include "qt/jog_dial_widget.h"
#include "qt/main_window.h"

namespace tavro {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every text the window shows or gives a screen reader, on both pages, in the language chosen at
// start. A Japanese glyph left on an English page means a text that bypassed the tables.
bool HasJapaneseScript(const QString& text) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if ((u >= 0x3000 && u <= 0x30FF) || (u >= 0x3400 && u <= 0x9FFF) || (u >= 0xFF01 && u <= 0xFF9F && u != 0xFF5C))
      return true;
  }
  return false;
}

std::vector<std::pair<std::string, QString>> WindowTexts(QWidget& window) {
  std::vector<std::pair<std::string, QString>> texts;
  for (QWidget* w : window.findChildren<QWidget*>()) {
    const std::string name = w->objectName().toStdString() + " " + w->metaObject()->className();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) texts.emplace_back(name, button->text());
    if (auto* label = qobject_cast<QLabel*>(w)) texts.emplace_back(name, label->text());
    if (auto* group = qobject_cast<QGroupBox*>(w)) texts.emplace_back(name, group->title());
    if (auto* bar = qobject_cast<QTabBar*>(w))
      for (int i = 0; i < bar->count(); ++i) texts.emplace_back(name, bar->tabText(i));
    texts.emplace_back(name + " tooltip", w->toolTip());
    texts.emplace_back(name + " name", w->accessibleName());
    texts.emplace_back(name + " description", w->accessibleDescription());
  }
  return texts;
}

class GuiCompositionLanguage : public ::testing::TestWithParam<Language> {};

TEST_P(GuiCompositionLanguage, BothPagesSpeakTheLanguageChosenAtStart) {
  testing::EnsureQtApp();
  const test::ScopedLanguage language(GetParam());
  testing::ScratchFolder folder;
  const std::string settings = folder.File("tavro.ini");
  { std::ofstream out(settings); out << "[Rig1]\nUse=0\n"; }
  testing::RecordingWindowBox boxes;
  GuiComposition composition(settings, boxes, QUrl());
  QWidget& window = composition.MainWindow();
  window.show();
  QApplication::processEvents();
  const std::vector<std::pair<std::string, QString>> texts = WindowTexts(window);
  ASSERT_GT(texts.size(), 200u);
  auto* use = window.findChild<QAbstractButton*>("1162");
  ASSERT_NE(use, nullptr);
  if (GetParam() == Language::English) {
    EXPECT_EQ(use->text(), "Use");
    EXPECT_EQ(composition.MainWindow().Tabs()->tabText(0), "  Rig control  ");
    for (const auto& [name, text] : texts) EXPECT_FALSE(HasJapaneseScript(text)) << name << ": " << text.toStdString();
  } else {
    EXPECT_EQ(use->text(), QString::fromUtf8("使用する"));
    EXPECT_EQ(composition.MainWindow().Tabs()->tabText(0), QString::fromUtf8("\u3000リグ制御\u3000"));
  }
  // Pictures of both pages for a person to look at, when asked for.
  if (const char* shots = std::getenv("TAVRO_SCREENSHOT_DIR")) {
    QDir().mkpath(QString::fromUtf8(shots));
    for (int tab = 0; tab < 2; ++tab) {
      composition.MainWindow().Tabs()->setCurrentIndex(tab);
      QApplication::processEvents();
      const QString file = QString::fromUtf8(shots) + "/qt-" + QString::fromUtf8(LanguageCode(GetParam()).data(), 2) +
                           (tab == 0 ? "-rig-page.png" : "-remote-panel.png");
      EXPECT_TRUE(window.grab().save(file)) << file.toStdString();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, GuiCompositionLanguage, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) { return std::string(LanguageCode(info.param)); });

TEST(GuiComposition, RigPageOnFirstTabDrivesTitleAndSavesAtClose) {
  testing::EnsureQtApp();
  testing::ScratchFolder folder;
  const std::string settings = folder.File("tavro.ini");
  testing::PseudoTerminal rig1;
  ASSERT_TRUE(rig1.Ok());
  {
    std::ofstream out(settings);
    out << "[Ports]\nCOM1=" << rig1.DevicePath() << "\n[Rig1]\nUse=1\n[Rig2]\nMaker=3\nFketa=8\n";
  }
  testing::RecordingWindowBox boxes;
  {
    GuiComposition composition(settings, boxes, QUrl());
    // A box the port or the settings raise is shown over the window.
    EXPECT_EQ(boxes.parent, &composition.MainWindow());
    QWidget* rigTab = composition.MainWindow().Tabs()->widget(0);
    ASSERT_NE(rigTab, nullptr);
    auto* kind2 = rigTab->findChild<QComboBox*>("1179");
    ASSERT_NE(kind2, nullptr);
    EXPECT_EQ(kind2->currentIndex(), 3);  // loaded before the window shows
    // A fresh window is large enough to show the whole page, whatever font stood in.
    composition.MainWindow().show();
    composition.MainWindow().Tabs()->setCurrentIndex(0);
    QApplication::processEvents();
    EXPECT_GE(rigTab->width(), rigTab->sizeHint().width());
    EXPECT_GE(rigTab->height(), rigTab->sizeHint().height());

    // A panel request wins an otherwise quiet tick, goes to the open rig and lands in the
    // window's title.
    CForm1Dlg& page = composition.RigPage();
    page.State().currentFreq = "7.1";
    page.State().currentMode = "USB";
    page.State().RequestChange();
    page.Poll()->PollTick();
    // The tick waits out its protocol pauses on the event loop; the bound is only reached by a
    // tick that never ends.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (page.Poll()->TickInFlight() && std::chrono::steady_clock::now() < deadline)
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_FALSE(page.Poll()->TickInFlight());
    EXPECT_EQ(composition.MainWindow().windowTitle().toStdString(), FormatTitle("USB", "7.1"));
  }
  const std::string saved = ReadAll(settings);
  EXPECT_NE(saved.find("[Rig1]\nUse=1"), std::string::npos);
  EXPECT_NE(saved.find("Maker=3"), std::string::npos);
  EXPECT_NE(saved.find("Fketa=8"), std::string::npos);
  EXPECT_NE(saved.find("[Window]"), std::string::npos);
  EXPECT_NE(saved.find("[Ext_IF]"), std::string::npos);
}

// The panel on the second tab is the real one: a key on its dial reaches the rig link's request,
// and a relayed rig report reaches its display.
TEST(GuiComposition, RemotePanelOnSecondTabAsksTheRigLinkAndFollowsIt) {
  testing::EnsureQtApp();
  testing::ScratchFolder folder;
  const std::string settings = folder.File("tavro.ini");
  testing::RecordingWindowBox boxes;
  GuiComposition composition(settings, boxes, QUrl());
  QWidget* panelTab = composition.MainWindow().Tabs()->widget(1);
  ASSERT_NE(panelTab, nullptr);
  EXPECT_EQ(composition.MainWindow().Tabs()->currentIndex(), 1);
  auto* dial = panelTab->findChild<JogDialWidget*>("1003");
  ASSERT_NE(dial, nullptr);
  QKeyEvent up(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
  QCoreApplication::sendEvent(dial, &up);
  EXPECT_EQ(composition.RigPage().State().currentFreq, "    7.000100");

  auto* display = panelTab->findChild<QLabel*>("1004");
  ASSERT_NE(display, nullptr);
  composition.Panel().ShowRigState("14.074000", "USB");
  composition.Panel().SetFrequencyFromText("14.074000");
  EXPECT_EQ(display->text(), "   14.074000");

  // A frequency the panel cannot hold is said on the line below the display.
  auto* range = panelTab->findChild<QLabel*>("2005");
  ASSERT_NE(range, nullptr);
  EXPECT_TRUE(range->isHidden());
  composition.Panel().SetFrequencyFromText("24004.100000");
  EXPECT_FALSE(range->isHidden());
  EXPECT_THAT(range->accessibleName().toStdString(), ::testing::StartsWith("24004.100000 MHz"));
  EXPECT_NE(composition.MainWindow().Tabs()->widget(0)->findChild<QLabel*>("2004"), nullptr);
}

}  // namespace
}  // namespace tavro
