#include "riglink/port_map.h"

#include "platform/serial_device.h"

#include <array>

namespace tavro {

namespace {

constexpr const char* kPortsSection = "Ports";

// The key of a COM name in the section: "COM3" for index 2. Names match without regard to case, so
// a user's "com3" is the same entry.
std::string PortsKey(int comIndex) { return "COM" + std::to_string(comIndex + 1); }

}  // namespace

std::string PortsEntry(const IProfile& profile, int comIndex) {
  if (comIndex < 0) return {};
  return profile.GetString(kPortsSection, PortsKey(comIndex), "");
}

bool WritePortsEntry(IProfile& profile, int comIndex, std::string_view device) {
  if (comIndex < 0) return false;
  return profile.WriteString(kPortsSection, PortsKey(comIndex), device);
}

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

std::vector<PortSuggestion> SuggestPorts(const std::vector<SerialPortEntry>& ports, const IProfile& profile,
                                         const std::function<std::string(const std::string&)>& resolve) {
  // The device every COM name reaches today.
  std::array<std::string, kMappableComNames> reaches;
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
      if (taken[c] || !PortsEntry(profile, com).empty() || present(reaches[c])) continue;
      s.comIndex = com;
      taken[c] = true;
    }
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
    text += s.line.empty() ? std::string("(every COM name is taken)") : s.line;
    if (s.mapped) text += "  (in use as it stands)";
    text += "\n";
  }
  return text;
}

}  // namespace tavro
