#include "platform/serial_port_list.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

namespace tavro {

namespace fs = std::filesystem;

namespace {

// The kernel offers every possible 8250 port as ttyS<n>, bound to the "platform" bus, whether
// hardware is there or not; real ones sit on pnp, pci, usb and the like.
bool IsPlaceholder(const fs::path& sysEntry) {
  std::error_code ec;
  const fs::path bus = fs::canonical(sysEntry / "device" / "subsystem", ec);
  return ec || bus.filename() == "platform";
}

std::string Strip(const std::string& root, const std::string& path) {
  return !root.empty() && path.rfind(root, 0) == 0 ? path.substr(root.size()) : path;
}

}  // namespace

std::vector<SerialPortEntry> ListSerialPorts(const std::string& root) {
  std::error_code ec;
  // Stable names first, by the device they lead to.
  std::map<std::string, std::string> stableByDevice;
  for (const auto& link : fs::directory_iterator(root + "/dev/serial/by-id", ec)) {
    std::error_code resolved;
    const fs::path device = fs::canonical(link.path(), resolved);
    if (!resolved) stableByDevice.emplace(Strip(root, device.string()), Strip(root, link.path().string()));
  }

  std::vector<SerialPortEntry> ports;
  for (const auto& entry : fs::directory_iterator(root + "/sys/class/tty", ec)) {
    std::error_code missing;
    if (!fs::exists(entry.path() / "device", missing) || IsPlaceholder(entry.path())) continue;
    const std::string device = "/dev/" + entry.path().filename().string();
    if (!fs::exists(root + device, missing)) continue;
    auto stable = stableByDevice.find(device);
    ports.push_back({device, stable == stableByDevice.end() ? std::string() : stable->second});
  }
  std::sort(ports.begin(), ports.end(), [](const auto& a, const auto& b) { return a.device < b.device; });
  return ports;
}

std::string ResolveDevicePath(const std::string& path) {
  std::error_code ec;
  const fs::path resolved = fs::canonical(path, ec);
  return ec ? path : resolved.string();
}

}  // namespace tavro
