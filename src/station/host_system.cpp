/*
 * Defines the two host rows and the functions that find each one's default settings file. The
 * choice between the rows is left to ThisHost, which each platform defines for itself.
 */
#include "station/host_system.h"

#include "platform/settings_file_io.h"
#include "platform/settings_path.h"

namespace tavro {

namespace {

std::string BesideOrUserFolder(std::string_view executablePath) { return DefaultSettingsPath(executablePath); }
std::string BesideOrAppData(std::string_view executablePath) {
  // The file check and the application data folder are passed in as arguments, and the folder is
  // looked up again at each call.
  return WindowsSettingsPath(executablePath, settings_io::Exists, settings_io::UserAppDataFolder());
}

}  // namespace

// The header's extern declaration gives this const object external linkage; without it, other
// sources could not link to it.
const HostSystem kLinuxHost{
    .name = "Linux",
    .pseudoTerminals = true,
    .defaultSettingsPath = BesideOrUserFolder,
    .settingsHelp = "use FILE as the settings file instead of the .ini file beside the\n"
                    "program (an installed copy without one there uses\n"
                    "$XDG_CONFIG_HOME/tavro/tavro.ini, by default ~/.config/tavro/tavro.ini)",
};

const HostSystem kWindowsHost{
    .name = "Windows",
    .pseudoTerminals = false,
    .defaultSettingsPath = BesideOrAppData,
    .settingsHelp = "use FILE as the settings file instead of the .ini file beside the\n"
                    "program (tavro.ini beside tavro.exe; an installed copy without one\n"
                    "there uses %APPDATA%\\TAVRO\\tavro.ini)",
};

}  // namespace tavro
