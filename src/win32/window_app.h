#pragma once
// The bridge with its window on Windows: the station on the Win32 event loop, the main dialog
// with the rig-control page and the remote panel, messages in message boxes, until the window is
// closed or the console is.

#include <optional>
#include <string>

#include "loggers/rigctl_settings.h"

namespace tavro::win32 {

// `executablePath` finds the documentation the link line opens.
int RunWindow(const std::string& settingsPath, const std::string& executablePath,
              const std::optional<RigctlSettings>& rigctl);

}  // namespace tavro::win32
