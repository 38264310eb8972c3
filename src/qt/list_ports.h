#pragma once
// `tavro --list-ports`: the serial devices present and the [Ports] line for each.

#include <string>

namespace tavro {

// Prints the list on standard output, reading section Ports of `settingsPath`; the exit status.
int ListPorts(const std::string& settingsPath);

}  // namespace tavro
