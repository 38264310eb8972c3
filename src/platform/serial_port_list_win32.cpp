#include <windows.h>

#include <string>
#include <vector>

#include "platform/serial_port_list.h"
#include <iterator>

namespace tavro {

// Windows names every serial port COMn in its device namespace; the names that answer are the
// ports present. They are stable already, so there is no second name to offer.
std::vector<SerialPortEntry> ListSerialPorts(const std::string& /*root*/) {
  std::vector<SerialPortEntry> ports;
  wchar_t target[1024];
  for (int n = 1; n <= 256; ++n) {
    const std::wstring name = L"COM" + std::to_wstring(n);
    if (::QueryDosDeviceW(name.c_str(), target, static_cast<DWORD>(std::size(target))) != 0)
      ports.push_back({"COM" + std::to_string(n), {}});
  }
  return ports;
}

std::string ResolveDevicePath(const std::string& path) { return path; }

}  // namespace tavro
