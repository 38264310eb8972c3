#pragma once
// The Qt front end's start: it lends the station's command-line run its window, its run without
// one and the demo, each until the program ends.

#include <string>

#include "station/command_line_run.h"

namespace tavro {

class CTAVROApp {
 public:
  // Exit status besides 0 and those of the command line.
  static constexpr int kExitNoDisplay = 1;

  // Runs the program and returns its exit status.
  int Run(int argc, char** argv);

  const std::string& ExecutablePath() const { return m_executablePath; }
  const std::string& SettingsPath() const { return m_settingsPath; }

 private:
  // Takes what the command line asked of this run.
  void Adopt(const StationRun& run);
  int NoDisplay() const;
  int RunWindow();
  // The bridge without a window, and the demo with its simulated rigs, which then runs `then`.
  int RunHeadless();
  int RunDemo(const FrontEndPieces::Runner& then);

  StationRun m_options;
  std::string m_programName = "tavro";
  std::string m_executablePath;
  std::string m_settingsPath;
};

// Whether a windowing system is there to talk to (or a Qt platform is named explicitly).
bool HasDisplay();

}  // namespace tavro
