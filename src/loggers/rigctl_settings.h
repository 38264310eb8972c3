#pragma once
// Where the rig-control server listens: section `Rigctl` of the settings file, which the command
// line's "--rigctl [ADDRESS:]PORT" overrides for one run.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/profile.h"

namespace tavro {

struct RigctlSettings {
  static constexpr std::uint16_t kDefaultPort = 4532;  // Hamlib's rigctld port
  bool use = false;
  // 0 asks the system for any free port.
  std::uint16_t port = kDefaultPort;
  // Only this machine's programs unless another address is set on purpose.
  std::string address = "127.0.0.1";
  // What a client must prove it knows before it is served; required beyond this machine.
  std::string password{};
  // The `Port` text when it is no port number: told, not listened on, and saved back as it was.
  std::optional<std::string> refusedPort{};
};

// Whether `address` reaches this machine only ("localhost", 127.0.0.0/8, "::1").
bool IsLoopbackAddress(std::string_view address);

// Section `Rigctl`, keys `Use` (0/1), `Port`, `Address` and `Password`. An empty address counts as
// the loopback one.
RigctlSettings LoadRigctlSettings(const IProfile& profile);
void SaveRigctlSettings(IProfile& profile, const RigctlSettings& settings);

// "PORT" or "ADDRESS:PORT" ("[ADDRESS]:PORT" for an IPv6 address) of the command line, as
// settings that are in use; nothing when the text is not of that form.
std::optional<RigctlSettings> ParseRigctlEndpoint(std::string_view text);

}  // namespace tavro
