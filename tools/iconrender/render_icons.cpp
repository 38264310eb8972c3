// Writes the program's icon as PNG files for the desktop's icon theme, one per size it is drawn
// in: FOLDER/<n>x<n>/apps/tavro.png. The install puts them into the hicolor theme, so the menu
// entry shows the same dial as the window.

#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "resources/icon128.h"
#include "qt/program_icon.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argc > 0 ? argv[0] : "tavro-render-icons");
    return 2;
  }
  // A build machine has no display; the icon needs none.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  const QIcon icon = tavro::ProgramIcon();
  for (int size : tavro::icon128::kSizes) {
    const std::string n = std::to_string(size);
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / (n + "x" + n) / "apps";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const QPixmap pixmap = icon.pixmap(QSize(size, size));
    const std::string file = (folder / "tavro.png").string();
    if (pixmap.width() != size || pixmap.height() != size || !pixmap.save(QString::fromStdString(file), "PNG")) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], file.c_str());
      return 1;
    }
  }
  return 0;
}
