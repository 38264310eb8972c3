// Choosing ports by name: the devices a machine offers, and the [Ports] line suggested for each.

#include "riglink/port_map.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/scratch_folder.h"
#include "support/memory_profile.h"

namespace tavro {
namespace {

namespace fs = std::filesystem;

// A made-up machine: a USB adapter with a stable name, a real serial port, a placeholder port
// the kernel offers without hardware, a virtual console and a device whose node is missing.
TEST(ListSerialPortsTest, OffersRealDevicesWithTheirStableNames) {
  testing::ScratchFolder folder;
  const fs::path root = folder.Path();
  auto dir = [&](const std::string& p) { fs::create_directories(root / p); };
  auto link = [&](const std::string& target, const std::string& at) { fs::create_symlink(root / target, root / at); };
  // Lays out one sysfs entry: the class folder, its device link and the device's subsystem link,
  // whose target folder name is the bus. The folders are made before the links so that the links
  // resolve.
  auto tty = [&](const std::string& name, const std::string& deviceDir, const std::string& bus) {
    dir("sys/class/tty/" + name);
    dir(deviceDir);
    dir("sys/bus/" + bus);
    link(deviceDir, "sys/class/tty/" + name + "/device");
    // create_symlink throws if the name is taken, so two ttys could share one device folder only
    // because of this check.
    if (!fs::exists(root / deviceDir / "subsystem")) link("sys/bus/" + bus, deviceDir + "/subsystem");
  };
  dir("dev/serial/by-id");
  tty("ttyUSB0", "sys/devices/usb1/1-1", "usb-serial");
  tty("ttyS0", "sys/devices/pnp0/00:01", "pnp");
  tty("ttyS1", "sys/devices/platform/serial8250", "platform");
  tty("ttyACM0", "sys/devices/usb1/1-2", "usb");
  // No device link here, which is what marks a virtual console.
  dir("sys/class/tty/tty0");
  // An ofstream creates an empty regular file, enough to stand for a node; ttyACM0 is left out on
  // purpose.
  for (const char* node : {"dev/ttyUSB0", "dev/ttyS0", "dev/ttyS1", "dev/tty0"}) std::ofstream(root / node);
  // A relative target, resolved from dev/serial/by-id, so two steps up lead to dev/ttyUSB0 inside
  // the scratch folder.
  fs::create_symlink("../../ttyUSB0", root / "dev/serial/by-id/usb-Rig_1234-if00-port0");

  const auto ports = ListSerialPorts(folder.Path());
  // Of five ttys, ttyS1 drops out for its platform bus, ttyACM0 for its missing node and tty0 for
  // its missing device.
  ASSERT_EQ(ports.size(), 2u);
  EXPECT_EQ(ports[0].device, "/dev/ttyS0");
  EXPECT_EQ(ports[0].stableName, "");
  EXPECT_EQ(ports[1].device, "/dev/ttyUSB0");
  EXPECT_EQ(ports[1].stableName, "/dev/serial/by-id/usb-Rig_1234-if00-port0");
}

TEST(SuggestPortsTest, KeepsWorkingMappingsAndOffersFreeNamesForTheRest) {
  const std::string a = "/dev/serial/by-id/usb-A", b = "/dev/serial/by-id/usb-B";
  const std::vector<SerialPortEntry> ports{{"/dev/ttyS0", ""}, {"/dev/ttyUSB0", a}, {"/dev/ttyUSB1", b}};
  const std::map<std::string, std::string> links{{a, "/dev/ttyUSB0"}, {b, "/dev/ttyUSB1"}};
  // Stands in for following links on disk; an unknown path comes back unchanged, so /dev/ttyUSB9
  // matches none of the ports.
  auto resolve = [&](const std::string& p) {
    auto it = links.find(p);
    return it == links.end() ? p : it->second;
  };
  // Both vectors run parallel to ports. In the third case ttyUSB0 gets COM4: COM1 is ttyS0's own,
  // COM2 maps ttyUSB1, and COM3 has an entry although its device is not listed.
  struct Case {
    const char* label;
    std::map<std::string, std::string> entries;
    std::vector<std::string> lines;
    std::vector<bool> mapped;
  } cases[] = {
      {"nothing mapped: ttyS0 is COM1 already, the adapters get the next names",
       {}, {"COM1=/dev/ttyS0", "COM2=" + a, "COM3=" + b}, {true, false, false}},
      {"a stable-name entry is recognised", {{"COM5", a}}, {"COM1=/dev/ttyS0", "COM5=" + a, "COM2=" + b},
       {true, true, false}},
      {"an entry by device name is recognised and shown with the stable name; a name with an entry "
       "of its own is not offered",
       {{"COM2", "/dev/ttyUSB1"}, {"COM3", "/dev/ttyUSB9"}},
       {"COM1=/dev/ttyS0", "COM4=" + a, "COM2=" + b}, {true, false, true}},
      {"COM1 taken elsewhere: the real ttyS0 needs a name", {{"COM1", b}},
       {"COM2=/dev/ttyS0", "COM3=" + a, "COM1=" + b}, {false, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh profile for each case, so no entry carries over to the next.
    testing::MemoryProfile profile;
    for (const auto& [key, value] : c.entries) profile.Set("Ports", key, value);
    const auto got = SuggestPorts(ports, profile, resolve);
    // Stops here on a wrong count, since the loop indexes the expected vectors by got's size.
    ASSERT_EQ(got.size(), 3u);
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].line, c.lines[i]) << i;
      EXPECT_EQ(got[i].mapped, c.mapped[i]) << i;
    }
  }
  EXPECT_EQ(ListPortsText({}), "No serial devices found.\n");
  testing::MemoryProfile empty;
  // With ttyS0 not in the list COM1 is free, so the adapter gets it instead of the COM2 of the
  // first case.
  EXPECT_EQ(ListPortsText(SuggestPorts({ports[1]}, empty, resolve)),
            "Serial devices, each with the line of section [Ports] that maps a COM name to it:\n"
            "/dev/ttyUSB0  " + a + "\n    COM1=" + a + "\n");
}

}  // namespace
}  // namespace tavro
