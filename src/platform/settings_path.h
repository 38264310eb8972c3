#pragma once
// Where the settings file lives: beside the executable, named like it with the extension "ini".

#include <functional>
#include <string>
#include <string_view>

namespace tavro {

// The executable's path with everything after the last '.' of its file name replaced by "ini":
// /opt/radio/prog.exe -> /opt/radio/prog.ini, x.y.exe -> x.y.ini. A file name without an
// extension (a leading dot does not start one) gets ".ini" appended: /usr/bin/tavro ->
// /usr/bin/tavro.ini. Dots in folder names are never taken. The result is never the executable
// itself.
std::string SettingsPathFor(std::string_view executablePath);

// Whether the executable is an installed copy: it lies in a folder named "bin" whose parent
// holds share/applications/tavro.desktop, the menu entry that an install puts beside it. A build
// folder or a portable copy has no such entry and keeps its settings beside the program.
bool IsInstalledProgram(std::string_view executablePath);

// The settings file of the user who runs an installed program: $XDG_CONFIG_HOME/tavro/tavro.ini,
// or ~/.config/tavro/tavro.ini when XDG_CONFIG_HOME is unset, empty or relative (the base
// directory rules ignore a relative one). Empty when neither tells where the user's home is.
std::string UserSettingsPath(const char* xdgConfigHome, const char* home);

// The settings file used when none is named on the command line. A tavro.ini beside the program
// always wins, so a build folder and a portable copy keep theirs. An installed program has no
// writable folder of its own (users cannot write under /usr), so its settings live in the user's
// configuration folder. `getEnv` reads the environment (std::getenv unless a test gives another).
using EnvironmentLookup = std::function<const char*(const char*)>;
std::string DefaultSettingsPath(std::string_view executablePath, const EnvironmentLookup& getEnv);
std::string DefaultSettingsPath(std::string_view executablePath);

// Where a Windows copy keeps its settings when none is named: tavro.ini beside tavro.exe (a
// portable copy from the zip, a build folder), unless the copy was installed, which the installer's
// uninstaller beside it tells, and has no settings file beside it: an installed copy lies under
// Program Files, which users cannot write, so its settings are %APPDATA%\TAVRO\tavro.ini. `exists`
// says whether a path exists; `appData` is the user's application-data folder (empty: none).
inline constexpr const char* kWindowsUninstallerName = "uninstall.exe";
std::string WindowsSettingsPath(std::string_view executablePath, const std::function<bool(const std::string&)>& exists,
                                std::string_view appData);

// Creates the folder that will hold `settingsPath` when it is missing, only readable by its owner
// as the base directory rules ask. False when it cannot be made; the save then reports its error.
bool PrepareSettingsFolder(const std::string& settingsPath);

// The full path of the running executable, symbolic links resolved; empty if the system does
// not tell.
std::string RunningExecutablePath();

// An absolute, normalised form of a path given on the command line, so that the same file named
// from two working folders is recognised as one.
std::string AbsoluteSettingsPath(std::string_view path);

// The one name of the file that `path` reads and writes: absolute, ".." and "." resolved, every
// symbolic link followed, the last one too even when its target does not exist yet (a save
// creates that target). A file or folder that does not exist is resolved through its nearest
// existing parent. Two spellings of one settings file give the same text.
std::string CanonicalSettingsPath(std::string_view path);

}  // namespace tavro
