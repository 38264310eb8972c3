/*
 * Turns the profile section or a command-line endpoint into settings, and writes settings back.
 * Both readers share one port parser but treat its refusal differently. Loading keeps the default
 * port and carries the bad text along so that saving can restore it, while the endpoint parser
 * returns nothing.
 */
#include "loggers/rigctl_settings.h"

#include <charconv>

#include "protocols/number_text.h"

namespace tavro {

namespace {

constexpr std::string_view kSection = "Rigctl";

// The whole text must be digits: blanks, signs and a tail as in "4532x" are refused. 65536 still
// parses, so the range check has to stop it before the cast wraps it to 0.
std::optional<std::uint16_t> ParsePort(std::string_view text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > 65535)
    return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

}  // namespace

// A plain text comparison, with no name lookup. The digit-and-dot test keeps a host name such as
// "127.example" from passing on its prefix.
bool IsLoopbackAddress(std::string_view address) {
  if (address == "localhost" || address == "::1") return true;
  // 127.0.0.0/8, written as the dotted quad the listener takes.
  return address.substr(0, 4) == "127." && address.find_first_not_of("0123456789.") == std::string_view::npos;
}

RigctlSettings LoadRigctlSettings(const IProfile& profile) {
  RigctlSettings settings;
  settings.use = profile.GetInt(kSection, "Use", 0) != 0;
  const std::string portText =
      TrimText(profile.GetString(kSection, "Port", std::to_string(RigctlSettings::kDefaultPort)));
  if (const auto port = ParsePort(portText)) {
    settings.port = *port;
  } else {
    settings.refusedPort = portText;
  }
  const std::string address = TrimText(profile.GetString(kSection, "Address", settings.address));
  if (!address.empty()) settings.address = address;
  settings.password = profile.GetString(kSection, "Password", "");
  return settings;
}

void SaveRigctlSettings(IProfile& profile, const RigctlSettings& settings) {
  profile.WriteInt(kSection, "Use", settings.use ? 1 : 0);
  if (settings.refusedPort) {
    profile.WriteString(kSection, "Port", *settings.refusedPort);
  } else {
    profile.WriteInt(kSection, "Port", settings.port);
  }
  profile.WriteString(kSection, "Address", settings.address);
  if (!settings.password.empty()) profile.WriteString(kSection, "Password", settings.password);
}

std::optional<RigctlSettings> ParseRigctlEndpoint(std::string_view text) {
  RigctlSettings settings;
  settings.use = true;
  // The last colon splits off the port: "[::1]:4532" gives "::1" and 4532, "::1:4532" is refused
  // for its bare colons and ":4532" for its empty address. Without a colon the default address
  // stays.
  const std::size_t colon = text.rfind(':');
  if (colon != std::string_view::npos) {
    std::string_view address = text.substr(0, colon);
    if (address.size() >= 2 && address.front() == '[' && address.back() == ']')
      address = address.substr(1, address.size() - 2);
    else if (address.find(':') != std::string_view::npos)
      return std::nullopt;  // an IPv6 address needs its brackets
    if (address.empty()) return std::nullopt;
    settings.address = std::string(address);
    text = text.substr(colon + 1);
  }
  const auto port = ParsePort(text);
  if (!port) return std::nullopt;
  settings.port = *port;
  return settings;
}

}  // namespace tavro
