#include <windows.h>

#include <iterator>
#include <string>
#include <vector>

#include "platform/com_name_win32.h"
#include "platform/serial_port_list.h"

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

// There are no links to follow: a port's names differ only by the device namespace and case, and
// the list names each port plainly.
std::string ResolveDevicePath(const std::string& path) {
  std::string port = win32::ComPortName(path);
  return port.empty() ? path : port;
}

}  // namespace tavro
