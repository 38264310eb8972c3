#pragma once
// What the command line may offer on the system the program runs on, one row per system, so that
// the help, the run and their tests read the same facts. Both rows are built everywhere: a test on
// one system checks the other's command line too.

#include <string>
#include <string_view>

namespace tavro {

struct HostSystem {
  std::string_view name;  // "Linux", "Windows", as messages name it
  // The demo's simulated rigs sit on pseudo-terminals; without them there is no demo.
  bool pseudoTerminals = false;
  // The settings file used when none is named on the command line.
  std::string (*defaultSettingsPath)(std::string_view executablePath) = nullptr;
  // The help of --settings, which says where that file is; lines end in '\n' but the last.
  std::string_view settingsHelp;
};

// A tavro.ini beside the program, else for an installed copy the user's configuration folder.
extern const HostSystem kLinuxHost;
// The settings beside tavro.exe, else for an installed copy in %APPDATA%; no pseudo-terminals.
extern const HostSystem kWindowsHost;

// The row of the system this program was built for.
const HostSystem& ThisHost();

}  // namespace tavro
