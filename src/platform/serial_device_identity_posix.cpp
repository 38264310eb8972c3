#include "platform/serial_device_identity.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>

namespace tavro {

namespace {

std::optional<std::string> RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return std::nullopt;
  return std::string(resolved);
}

std::string ReadAttribute(const std::string& dir, const char* name) {
  std::ifstream in(dir + "/" + name);
  std::string value;
  std::getline(in, value);
  return value;
}

}  // namespace

std::optional<std::string> DescribeSerialDevice(const std::string& path) {
  const auto device = RealPath(path);
  if (!device) return std::nullopt;
  const std::size_t slash = device->rfind('/');
  const std::string name = device->substr(slash + 1);
  // The tty's device in sysfs is the USB interface it hangs on; the adapter is above it.
  auto node = RealPath("/sys/class/tty/" + name + "/device");
  if (!node) return std::string();
  std::string interfaceNumber;
  for (std::string dir = *node; dir.size() > 1; dir = dir.substr(0, dir.rfind('/'))) {
    if (interfaceNumber.empty()) interfaceNumber = ReadAttribute(dir, "bInterfaceNumber");
    const std::string vendor = ReadAttribute(dir, "idVendor");
    if (vendor.empty()) continue;
    // The serial number tells two adapters of one make apart; the interface, two ports of one.
    return "usb " + vendor + ":" + ReadAttribute(dir, "idProduct") + " serial " + ReadAttribute(dir, "serial") +
           " interface " + interfaceNumber;
  }
  return std::string();
}

bool SerialDeviceHeldElsewhere(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == EBUSY;  // a holder set the terminal exclusive
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

}  // namespace tavro
