#pragma once
// Start-up: the command line, the one-copy lock, the settings file's name, and then the window
// (or the run without one) until the program ends.

#include <string>

#include "station/command_line.h"
#include "platform/instance_lock.h"

namespace tavro {

class CTAVROApp {
 public:
  // Exit statuses besides 0.
  static constexpr int kExitNoDisplay = 1;
  static constexpr int kExitUsage = 2;

  // Runs the program and returns its exit status.
  int Run(int argc, char** argv);

  const std::string& ExecutablePath() const { return m_executablePath; }
  const std::string& SettingsPath() const { return m_settingsPath; }

 private:
  int RunWindow();
  // The bridge without a window, and the demo with its simulated rigs.
  int RunHeadless();
  int RunDemo();

  CommandLine m_options;
  std::string m_programName = "tavro";
  std::string m_executablePath;
  std::string m_settingsPath;
  InstanceLock m_lock;
};

// Whether a windowing system is there to talk to (or a Qt platform is named explicitly).
bool HasDisplay();

}  // namespace tavro
