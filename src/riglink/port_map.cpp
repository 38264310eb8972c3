/*
 * Translates between COM names and what they reach. An entry in the profile's Ports section names
 * a serial device or a network target; without one, a serial name falls back to the default device
 * path. PortChoices and SuggestPorts take a list of found devices and build new entries from it
 * through PortsValueFor, in the forms that MappedDevicePath and ParseNetworkEntry read back.
 * Indexes count from 0 while the names count from 1, and a negative index means that no port is
 * chosen. No lookup is cached here, so a changed entry counts from the next call.
 */
#include "riglink/port_map.h"

#include "platform/serial_device.h"
#include "resources/operator_texts.h"

#include <array>

namespace tavro {

namespace {

constexpr const char* kPortsSection = "Ports";

// The key of a COM name in the section: "COM3" for index 2. Names match without regard to case, so
// a user's "com3" is the same entry.
std::string PortsKey(int comIndex) { return "COM" + std::to_string(comIndex + 1); }

}  // namespace

std::string PortsEntry(const IProfile& profile, int comIndex) {
  // Without this test, index -1 would look up the key COM0.
  if (comIndex < 0) return {};
  return profile.GetString(kPortsSection, PortsKey(comIndex), "");
}

bool WritePortsEntry(IProfile& profile, int comIndex, std::string_view device) {
  if (comIndex < 0) return false;
  return profile.WriteString(kPortsSection, PortsKey(comIndex), device);
}

// The stable name is preferred because a plain device path can pass to another adapter after
// replugging. The result refers into `port` and must not be used after it is gone.
const std::string& PortsValueFor(const SerialPortEntry& port) {
  return port.stableName.empty() ? port.device : port.stableName;
}

std::string MappedDevicePath(const IProfile* profile, int comIndex) {
  if (comIndex < 0) return {};  // no port chosen: there is nothing to open
  if (profile != nullptr) {
    std::string mapped = PortsEntry(*profile, comIndex);
    if (!mapped.empty()) return mapped;
  }
  return DefaultSerialDevicePath(comIndex + 1);
}

namespace {

std::optional<long> WholeNumber(std::string_view text, long low, long high) {
  // Nine digits keep the value below 1,000,000,000, which fits even a 32-bit long, so the loop
  // cannot overflow. Signs and spaces are refused below, while leading zeros pass.
  if (text.empty() || text.size() > 9) return std::nullopt;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

constexpr std::string_view kTcpPrefix = "tcp:";
constexpr std::string_view kHamlibPrefix = "hamlib:";

}  // namespace

// Prefixes are matched with regard to case, and `why` is written only when the entry is refused.
std::optional<NetworkTarget> ParseNetworkEntry(std::string_view entry, std::string& why) {
  NetworkTarget t;
  if (entry.substr(0, kTcpPrefix.size()) == kTcpPrefix) {
    const std::string_view rest = entry.substr(kTcpPrefix.size());
    // The last colon splits off the port, so an IPv6 host works with or without brackets:
    // [::1]:4532 and ::1:4532 both give host ::1 and port 4532.
    const auto colon = rest.rfind(':');
    const auto port = colon == std::string_view::npos ? std::nullopt : WholeNumber(rest.substr(colon + 1), 1, 65535);
    std::string_view host = colon == std::string_view::npos ? std::string_view{} : rest.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (!port || host.empty()) {
      why = "expected tcp:HOST:PORT";
      return std::nullopt;
    }
    t.kind = NetworkTarget::Kind::kServer;
    t.host = std::string(host);
    t.port = static_cast<std::uint16_t>(*port);
    return t;
  }
  if (entry.substr(0, kHamlibPrefix.size()) == kHamlibPrefix) {
    std::string_view rest = entry.substr(kHamlibPrefix.size());
    const auto colon = rest.find(':');
    const auto model = colon == std::string_view::npos ? std::nullopt : WholeNumber(rest.substr(0, colon), 1, 999999);
    std::string_view device = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    // A last field of digits is the speed; a device name never ends so (COM3 has no colon before its digits).
    if (const auto last = device.rfind(':'); last != std::string_view::npos) {
      // From 5:/dev/ttyUSB0:9600 come model 5, device /dev/ttyUSB0 and speed 9600. A last field
      // that is not a number in range stays part of the device, and the speed keeps its default.
      if (const auto speed = WholeNumber(device.substr(last + 1), 1, 10'000'000)) {
        t.speed = static_cast<int>(*speed);
        device = device.substr(0, last);
      }
    }
    if (!model || device.empty()) {
      why = "expected hamlib:MODEL:DEVICE or hamlib:MODEL:DEVICE:SPEED";
      return std::nullopt;
    }
    t.kind = NetworkTarget::Kind::kStarted;
    t.model = static_cast<int>(*model);
    t.device = std::string(device);
    return t;
  }
  why = "a network rig's entry starts with tcp: or hamlib:";
  return std::nullopt;
}

// The counterpart of ParseNetworkEntry. An IPv6 host gets brackets to set its colons apart from
// the port's, and a speed of 0 is left out, since the parser would not accept it as one.
std::string NetworkEntryText(const NetworkTarget& t) {
  if (t.kind == NetworkTarget::Kind::kServer) {
    const bool v6 = t.host.find(':') != std::string::npos;
    return std::string(kTcpPrefix) + (v6 ? "[" + t.host + "]" : t.host) + ":" + std::to_string(t.port);
  }
  std::string text = std::string(kHamlibPrefix) + std::to_string(t.model) + ":" + t.device;
  if (t.speed > 0) text += ":" + std::to_string(t.speed);
  return text;
}

std::optional<NetworkTarget> MappedNetworkTarget(const IProfile* profile, int comIndex, std::string& why) {
  if (comIndex < 0) {
    why = "no port selected";
    return std::nullopt;
  }
  const std::string entry = profile ? PortsEntry(*profile, comIndex) : std::string();
  // A missing profile or entry is not an error: the caller gets a default-made target, and `why`
  // is left untouched.
  if (entry.empty()) return NetworkTarget{};
  return ParseNetworkEntry(entry, why);
}

std::vector<PortChoice> PortChoices(bool network, int comIndex, const IProfile& profile,
                                    const std::vector<SerialPortEntry>& ports,
                                    const std::vector<hamlib::HamlibModel>& models) {
  std::vector<PortChoice> out;
  if (comIndex < 0) return out;
  const std::string current = PortsEntry(profile, comIndex);
  if (network) {
    out.push_back({Format(OperatorText::kLocalRigctld, {"tcp:127.0.0.1:4532"}), "tcp:127.0.0.1:4532", {}});
    out.push_back({Format(OperatorText::kLocalGqrx, {"tcp:127.0.0.1:7356"}), "tcp:127.0.0.1:7356", {}});
    std::string why;
    NetworkTarget started;
    started.kind = NetworkTarget::Kind::kStarted;
    started.model = 1;
    // Model and speed of a current hamlib: entry carry over, so choosing another device keeps
    // them: hamlib:5:/dev/ttyUSB0:9600 leads to the choice hamlib:5:/dev/ttyUSB1:9600 for a second
    // port without a stable name. Any other entry leaves model 1, and its parse error is dropped.
    if (const auto named = ParseNetworkEntry(current, why); named && named->kind == NetworkTarget::Kind::kStarted) {
      started.model = named->model;
      started.speed = named->speed;
    }
    for (const SerialPortEntry& port : ports) {
      started.device = PortsValueFor(port);
      const std::string entry = NetworkEntryText(started);
      out.push_back({Format(OperatorText::kStartedRigctld, {entry, std::to_string(started.model)}), entry, {}});
    }
    for (const SerialPortEntry& port : ports) {
      // The copy brings along the speed, while device and model are replaced. The list grows by
      // ports times models: 2 ports and 300 models add 600 choices.
      NetworkTarget radio = started;
      radio.device = PortsValueFor(port);
      const std::string device = Format(OperatorText::kRigctldForRadio, {radio.device});
      for (const hamlib::HamlibModel& m : models) {
        radio.model = m.number;
        out.push_back({m.model + "  (" + std::to_string(m.number) + ")", NetworkEntryText(radio), {device, m.maker}});
      }
    }
  } else {
    for (const SerialPortEntry& port : ports) {
      std::string text = port.stableName.empty() ? port.device : port.device + "  " + port.stableName;
      if (!port.description.empty()) text += "  " + port.description;
      out.push_back({text, PortsValueFor(port), {}});
    }
  }
  if (!current.empty()) out.push_back({Format(OperatorText::kRemoveComEntry, {PortsKey(comIndex)}), "", {}});
  return out;
}

std::vector<PortSuggestion> SuggestPorts(const std::vector<SerialPortEntry>& ports, const IProfile& profile,
                                         const std::function<std::string(const std::string&)>& resolve) {
  // The device every COM name reaches today.
  std::array<std::string, kMappableComNames> reaches;
  // Paths are compared as `resolve` returns them, so an entry holding a stable name matches a
  // plain device path when both resolve to the same text.
  for (int com = 0; com < kMappableComNames; ++com)
    reaches[static_cast<std::size_t>(com)] = resolve(MappedDevicePath(&profile, com));

  auto present = [&](const std::string& device) {
    for (const SerialPortEntry& p : ports)
      if (resolve(p.device) == device) return true;
    return false;
  };

  std::vector<PortSuggestion> out;
  std::array<bool, kMappableComNames> taken{};
  for (const SerialPortEntry& port : ports) {
    PortSuggestion s;
    s.port = port;
    const std::string device = resolve(port.device);
    // If several COM names reach the device, the lowest one is reported. The match may come from a
    // default path, without an entry.
    for (int com = 0; com < kMappableComNames && s.comIndex < 0; ++com) {
      if (reaches[static_cast<std::size_t>(com)] != device) continue;
      s.comIndex = com;
      s.mapped = true;
    }
    if (s.comIndex >= 0) taken[static_cast<std::size_t>(s.comIndex)] = true;
    out.push_back(s);
  }
  for (PortSuggestion& s : out) {
    for (int com = 0; com < kMappableComNames && s.comIndex < 0; ++com) {
      const auto c = static_cast<std::size_t>(com);
      // A name is free if it has not been handed out, has no entry, and its default path leads to
      // none of the listed devices. An entry for an unplugged device thus keeps its name: with
      // COM1 mapped to an absent adapter, a new one gets COM2 or later.
      if (taken[c] || !PortsEntry(profile, com).empty() || present(reaches[c])) continue;
      s.comIndex = com;
      taken[c] = true;
    }
    // The line is built anew even for a device already mapped, so it can show the stable name
    // where the present entry holds the plain path.
    if (s.comIndex >= 0) s.line = PortsKey(s.comIndex) + "=" + PortsValueFor(s.port);
  }
  return out;
}

std::string ListPortsText(const std::vector<PortSuggestion>& suggestions) {
  if (suggestions.empty()) return "No serial devices found.\n";
  std::string text = "Serial devices, each with the line of section [Ports] that maps a COM name to it:\n";
  for (const PortSuggestion& s : suggestions) {
    text += s.port.device;
    if (!s.port.stableName.empty()) text += "  " + s.port.stableName;
    if (!s.port.description.empty()) text += "  " + s.port.description;
    text += "\n    ";
    // An empty line is how SuggestPorts reports that it found no COM name for the device.
    text += s.line.empty() ? std::string("(every COM name is taken)") : s.line;
    if (s.mapped) text += "  (in use as it stands)";
    text += "\n";
  }
  return text;
}

}  // namespace tavro
