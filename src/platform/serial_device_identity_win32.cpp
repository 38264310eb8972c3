#include "platform/serial_device_identity.h"

#include <windows.h>

namespace tavro {

// Windows names a COM port by number whatever adapter holds it; without a description a lost
// port is opened again by its name, as it always was.
std::optional<std::string> DescribeSerialDevice(const std::string&) { return std::nullopt; }

bool SerialDeviceHeldElsewhere(const std::string& path) {
  // A COM port is never shared: another program's handle makes the open fail as access denied.
  const HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_ACCESS_DENIED;
  ::CloseHandle(handle);
  return false;
}

}  // namespace tavro
