#include <windows.h>
#include <devguid.h>
#include <setupapi.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/com_name_win32.h"
#include "platform/serial_port_list.h"
#include "platform/wide_text_win32.h"

namespace tavro {

namespace {

// "USB 10C4:EA60" from a hardware id such as "USB\VID_10C4&PID_EA60&REV_0100"; empty for a
// device that is not on USB.
std::string UsbIds(const std::string& hardwareId) {
  std::string upper = hardwareId;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto vid = upper.find("VID_");
  const auto pid = upper.find("PID_");
  if (vid == std::string::npos || pid == std::string::npos || vid + 8 > upper.size() || pid + 8 > upper.size())
    return {};
  return "USB " + upper.substr(vid + 4, 4) + ":" + upper.substr(pid + 4, 4);
}

std::string RegistryText(HDEVINFO devices, SP_DEVINFO_DATA& device, DWORD property) {
  wchar_t text[512] = {};
  DWORD type = 0;
  if (!::SetupDiGetDeviceRegistryPropertyW(devices, &device, property, &type, reinterpret_cast<BYTE*>(text),
                                           sizeof(text) - sizeof(wchar_t), nullptr))
    return {};
  // A multi-string (the hardware ids) is read up to its first entry, the most specific.
  return win32::Narrow(text);
}

// The COM name the device's driver gave it, from the device's own registry key.
std::string PortNameOf(HDEVINFO devices, SP_DEVINFO_DATA& device) {
  HKEY key = ::SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
  if (key == INVALID_HANDLE_VALUE) return {};
  wchar_t name[64] = {};
  DWORD size = sizeof(name) - sizeof(wchar_t);
  DWORD type = 0;
  const LONG result = ::RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(name), &size);
  ::RegCloseKey(key);
  if (result != ERROR_SUCCESS || type != REG_SZ) return {};
  return win32::ComPortName(win32::Narrow(name));
}

// The present devices of the Ports class by the COM name each answers to, described as the Device
// Manager shows them.
std::map<std::string, std::string> DescribedPorts() {
  std::map<std::string, std::string> described;
  HDEVINFO devices = ::SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
  if (devices == INVALID_HANDLE_VALUE) return described;
  SP_DEVINFO_DATA device{};
  device.cbSize = sizeof(device);
  for (DWORD i = 0; ::SetupDiEnumDeviceInfo(devices, i, &device); ++i) {
    const std::string port = PortNameOf(devices, device);
    if (port.empty()) continue;  // a printer port, which shares the class
    std::string text = RegistryText(devices, device, SPDRP_FRIENDLYNAME);
    if (text.empty()) text = RegistryText(devices, device, SPDRP_DEVICEDESC);
    const std::string ids = UsbIds(RegistryText(devices, device, SPDRP_HARDWAREID));
    if (!ids.empty()) text += (text.empty() ? "" : "  ") + ids;
    described[port] = text;
  }
  ::SetupDiDestroyDeviceInfoList(devices);
  return described;
}

int PortNumber(const std::string& comName) { return std::atoi(comName.c_str() + 3); }

}  // namespace

// Windows names every serial port COMn in its device namespace; the names that answer are the
// ports present. They are stable already, so there is no second name to offer; the device's own
// name and USB ids tell the operator which adapter is which. Ports that the Device Manager does not
// list (a port that a driver or Wine makes without a device node) come from the namespace alone.
std::vector<SerialPortEntry> ListSerialPorts(const std::string& /*root*/) {
  std::map<std::string, std::string> described = DescribedPorts();
  std::vector<SerialPortEntry> ports;
  wchar_t target[1024];
  for (int n = 1; n <= 256; ++n) {
    const std::string name = "COM" + std::to_string(n);
    const auto it = described.find(name);
    const bool present =
        it != described.end() || ::QueryDosDeviceW(win32::Widen(name).c_str(), target, static_cast<DWORD>(std::size(target))) != 0;
    if (present) ports.push_back({name, {}, it != described.end() ? it->second : std::string()});
  }
  // Numbers beyond the namespace's range, if a driver hands them out.
  for (const auto& [name, text] : described) {
    if (PortNumber(name) > 256) ports.push_back({name, {}, text});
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
