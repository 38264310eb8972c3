// Dropping HAMLOG's program onto the rig-control page of the window: the page takes the drag, the
// drop reaches the folder rule, the folder box shows the folder and it is saved at close.

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTabWidget>
#include <QUrl>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "qt/composition.h"
#include "platform/scratch_folder.h"
#include "qt_test_app.h"
#include "recording_window_box.h"
#include "riglink/rig_page.h"
#include "qt/main_window.h"

namespace tavro {
namespace {

TEST(HamlogDropOnPage, DroppedProgramSetsTheFolderBoxAndIsSaved) {
  testing::EnsureQtApp();
  testing::ScratchFolder folder;
  const std::string hamlog = std::filesystem::canonical(folder.Path()).string() + "/hamlog/";
  std::filesystem::create_directories(hamlog);
  std::ofstream(hamlog + "Hamlogw.exe") << "x";
  std::ofstream(folder.File("other.txt")) << "x";
  const std::string settings = folder.File("tavro.ini");
  std::ofstream(settings) << "[Hamlog]\nFolder=/before/\n";
  testing::RecordingWindowBox boxes;
  {
    GuiComposition composition(settings, boxes, QUrl());
    QWidget* rigTab = composition.MainWindow().Tabs()->widget(0);
    ASSERT_NE(rigTab, nullptr);
    auto* box = rigTab->findChild<QLineEdit*>("1171");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text().toStdString(), "/before/");

    QMimeData data;
    // Only the first of several dropped files counts.
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(hamlog + "Hamlogw.exe")),
                  QUrl::fromLocalFile(QString::fromStdString(folder.File("other.txt")))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(rigTab, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(rigTab, &drop);

    EXPECT_EQ(composition.RigPage().Hamlog().folder, hamlog);
    EXPECT_EQ(box->text().toStdString(), hamlog);
  }
  std::ifstream in(settings);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("Folder=" + hamlog), std::string::npos) << text.str();
}

}  // namespace
}  // namespace tavro
