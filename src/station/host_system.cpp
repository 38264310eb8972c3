#include "station/host_system.h"

#include "platform/settings_path.h"

namespace tavro {

namespace {

std::string BesideOrUserFolder(std::string_view executablePath) { return DefaultSettingsPath(executablePath); }
std::string BesideTheProgram(std::string_view executablePath) { return SettingsPathFor(executablePath); }

}  // namespace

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
    .defaultSettingsPath = BesideTheProgram,
    .settingsHelp = "use FILE as the settings file instead of the .ini file beside the\n"
                    "program (tavro.ini beside tavro.exe)",
};

}  // namespace tavro
