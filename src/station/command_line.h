#pragma once
// The program's command line.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loggers/rigctl_settings.h"

namespace tavro {

struct CommandLine {
  bool help = false;
  bool version = false;
  bool headless = false;  // run the bridge without a window
  bool demo = false;      // simulated rigs on pseudo-terminals
  std::string settingsPath;  // empty: the file beside the executable
  std::optional<RigctlSettings> rigctl;  // --rigctl: the network rig-control server for this run
  std::string error;         // set when the line cannot be used; the program then stops
};

// `args` excludes the program name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

std::string UsageText(std::string_view programName);
std::string VersionText();

}  // namespace tavro
