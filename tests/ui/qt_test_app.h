#pragma once
// Widget suites share one QApplication per test program; whichever suite runs first makes it.

#include <QApplication>

namespace tavro::testing {

inline QApplication& EnsureQtApp() {
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
  static int argc = 1;
  static char name[] = "gui_tests";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

}  // namespace tavro::testing
