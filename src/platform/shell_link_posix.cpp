#include "platform/shell_link.h"

namespace tavro {

// Linux desktops make shortcuts as symbolic links and launchers, which the drop logic reads
// itself; a .lnk file copied over from Windows is just a file here.
std::optional<std::string> ResolveShellLink(const std::string&) { return std::nullopt; }

}  // namespace tavro
