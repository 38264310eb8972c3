#pragma once
// The bridge without a window on Windows: the station on the Win32 event loop, every fan-out a
// line on standard output, messages on standard error, until Ctrl-C or the console closes.

#include <optional>
#include <string>

#include "loggers/rigctl_settings.h"

namespace tavro::win32 {

int RunHeadless(const std::string& settingsPath, const std::optional<RigctlSettings>& rigctl);

}  // namespace tavro::win32
