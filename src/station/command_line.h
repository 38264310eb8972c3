#pragma once
// The program's command line: its options, and which run they ask for on this system.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loggers/rigctl_settings.h"
#include "station/host_system.h"

namespace tavro {

struct CommandLine {
  bool help = false;
  bool version = false;
  bool headless = false;  // run the bridge without a window
  bool demo = false;      // simulated rigs on pseudo-terminals
  bool status = false;    // headless: every rig's link health once a second on standard error
  bool listPorts = false; // print the serial devices present and their [Ports] lines, then exit
  std::string settingsPath;  // empty: the file beside the executable
  std::optional<RigctlSettings> rigctl;  // --rigctl: the network rig-control server for this run
  std::string error;         // set when the line cannot be used; the program then stops
};

// `args` excludes the program name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// What a command line runs. The last three run the bridge and take the one-copy lock first.
enum class RunStep {
  Usage,      // the line cannot be used: say why and point at --help
  Help,
  Version,
  ListPorts,  // reads the settings' [Ports] but writes nothing and runs beside a running copy
  NoDemo,     // the demo asked for where it cannot run
  Demo,
  Headless,
  Window,
};

struct RunChoice {
  RunStep step = RunStep::Window;
  std::string error;  // Usage: what is wrong with the line
};

// The first rule that a line meets decides; a line that meets none opens the window.
RunChoice ChooseRun(const CommandLine& line, const HostSystem& host);

// The help, with only the options and places that `host` has.
std::string UsageText(std::string_view programName, const HostSystem& host);
std::string VersionText();

}  // namespace tavro
