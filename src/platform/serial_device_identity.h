#pragma once
// Which device stands behind a serial port's path. A lost port's path can be taken by another
// device (the next USB adapter to come up as ttyUSB0 may be a GPS, a rotator, another radio), and
// a port can be held by another program; the rig link opens a lost port again only when it finds
// the same device there, and says why it does not.

#include <optional>
#include <string>

namespace tavro {

// A text that tells one device from another where the system describes it (for a USB adapter:
// its vendor, product, serial number and interface), followed through symbolic links such as
// /dev/serial/by-id/...; an empty text for a device that is there but cannot be described (a
// built-in port, a pseudo-terminal); nothing when no device is at the path or the system cannot
// tell (Windows names ports by number).
std::optional<std::string> DescribeSerialDevice(const std::string& path);

// Whether the device at `path` is there but held by another program that will not share it.
bool SerialDeviceHeldElsewhere(const std::string& path);

}  // namespace tavro
