// The [Ports] lines --list-ports suggests on Windows, where every port is COMn already and a
// mapping may name it in the device namespace (\\.\COM4) or in any case (com4).

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/serial_port_list.h"
#include "riglink/port_map.h"
#include "support/memory_profile.h"

namespace tavro {
namespace {

TEST(SuggestPortsWin32Test, APortIsInUseUnderItsOwnNameOrWhereverAnEntryNamesIt) {
  const std::vector<SerialPortEntry> ports{{"COM3", ""}, {"COM4", ""}};
  struct Case {
    const char* label;
    std::map<std::string, std::string> entries;
    std::vector<std::string> lines;
  } cases[] = {
      {"nothing mapped: each port is its own name", {}, {"COM3=COM3", "COM4=COM4"}},
      {"an entry in the device namespace names the port", {{"COM1", "\\\\.\\COM4"}}, {"COM3=COM3", "COM1=COM4"}},
      {"an entry in lower case names the port", {{"COM2", "com3"}}, {"COM2=COM3", "COM4=COM4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    testing::MemoryProfile profile;
    for (const auto& [key, value] : c.entries) profile.Set("Ports", key, value);
    const auto got = SuggestPorts(ports, profile, ResolveDevicePath);
    ASSERT_EQ(got.size(), 2u);
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].line, c.lines[i]) << i;
      EXPECT_TRUE(got[i].mapped) << i;
    }
  }
  EXPECT_EQ(ResolveDevicePath("C:\\ports\\rig"), "C:\\ports\\rig");  // no COM name: left as it is
}

// A port shows the name its device has in the Device Manager, so the operator can tell adapters
// apart by more than their numbers.
TEST(SuggestPortsWin32Test, TheListNamesEachPortsDevice) {
  const std::vector<SerialPortEntry> ports{
      {"COM3", "", "Silicon Labs CP210x USB to UART Bridge (COM3)  USB 10C4:EA60"}, {"COM5", ""}};
  testing::MemoryProfile profile;
  EXPECT_EQ(ListPortsText(SuggestPorts(ports, profile, ResolveDevicePath)),
            "Serial devices, each with the line of section [Ports] that maps a COM name to it:\n"
            "COM3  Silicon Labs CP210x USB to UART Bridge (COM3)  USB 10C4:EA60\n"
            "    COM3=COM3  (in use as it stands)\n"
            "COM5\n"
            "    COM5=COM5  (in use as it stands)\n");
}

}  // namespace
}  // namespace tavro
