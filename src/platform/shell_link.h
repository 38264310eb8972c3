#pragma once
// Windows shortcuts (".lnk" files): the path one points to, read through the system's shell.

#include <optional>
#include <string>

namespace tavro {

// The target of the shortcut file `path`; nullopt when it is none, cannot be read, or the system
// has no shell that reads such files (Linux, where symbolic links and launchers are the shortcuts).
std::optional<std::string> ResolveShellLink(const std::string& path);

}  // namespace tavro
