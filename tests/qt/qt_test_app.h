#pragma once
// Widget suites share one QApplication per test program; whichever suite runs first makes it.

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

namespace tavro::testing {

// Owns the shared QApplication and ends it when the test run ends, while Qt's own globals still
// exist; ending it later from the exit handlers crashes, and never ending it leaks the font
// database.
class QtAppEnvironment final : public ::testing::Environment {
 public:
  QApplication& App() {
    if (!m_app) m_app = std::make_unique<QApplication>(m_argc, m_argv);
    return *m_app;
  }
  void TearDown() override { m_app.reset(); }

 private:
  int m_argc = 1;
  char m_name[10] = "gui_tests";
  char* m_argv[2] = {m_name, nullptr};
  std::unique_ptr<QApplication> m_app;
};

inline QApplication& EnsureQtApp() {
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
  // gtest owns and deletes registered environments after the run.
  static QtAppEnvironment* environment =
      static_cast<QtAppEnvironment*>(::testing::AddGlobalTestEnvironment(new QtAppEnvironment));
  return environment->App();
}

}  // namespace tavro::testing
