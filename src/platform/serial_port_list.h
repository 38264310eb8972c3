#pragma once
// The serial devices present on this machine, for choosing a rig's port by name.

#include <string>
#include <vector>

namespace tavro {

struct SerialPortEntry {
  std::string device;      // "/dev/ttyUSB0"
  std::string stableName;  // "/dev/serial/by-id/usb-FTDI_..."; empty where the system gives none
  // What the system calls the device, with its USB ids where it has them ("Silicon Labs CP210x
  // USB to UART Bridge (COM3)  USB 10C4:EA60"); empty where the system names it by the path alone.
  std::string description = {};
};

// Real serial devices only: USB adapters, radios with a built-in USB port, serial cards and the
// machine's own ports, not the placeholders that every kernel offers. Sorted by device. `root`
// prefixes every system path, so a test can offer a made-up machine; the paths returned leave it out.
std::vector<SerialPortEntry> ListSerialPorts(const std::string& root = {});

// The device a path finally names (links followed); the path itself when that cannot be known.
std::string ResolveDevicePath(const std::string& path);

}  // namespace tavro
