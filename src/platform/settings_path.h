#pragma once
// Where the settings file lives: beside the executable, named like it with the extension "ini".

#include <string>
#include <string_view>

namespace tavro {

// The executable's path with everything after the last '.' of its file name replaced by "ini":
// /opt/radio/prog.exe -> /opt/radio/prog.ini, x.y.exe -> x.y.ini. A file name without an
// extension (a leading dot does not start one) gets ".ini" appended: /usr/bin/tavro ->
// /usr/bin/tavro.ini. Dots in folder names are never taken. The result is never the executable
// itself.
std::string SettingsPathFor(std::string_view executablePath);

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
