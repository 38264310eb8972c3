// COM names as the operator knows them and the devices they open on this system.

#include <gtest/gtest.h>

#include <array>

#include "platform/profile_file.h"
#include "platform/scratch_folder.h"
#include "platform/serial_device.h"
#include "riglink/port_map.h"
#include "riglink/serial_port.h"
#include "support/fakes.h"
#include "support/memory_profile.h"

namespace tavro {
namespace {

using testing::MemoryProfile;
using testing::RecordingMessageBox;

TEST(PortNamesTest, DeviceNameKeepsTheColonBelowTenAndTheDevicePrefixFromTen) {
  struct Case {
    int comIndex;
    const char* name;
  } cases[] = {
      {-1, "COM0:"}, {0, "COM1:"}, {8, "COM9:"}, {9, "\\\\.\\COM10"}, {49, "\\\\.\\COM50"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PortSlots::DeviceName(c.comIndex), c.name) << c.comIndex;
  }
}

TEST(PortNamesTest, PortsSectionMapsComNamesAndUnmappedOnesOpenTheSystemsOwnDevice) {
  MemoryProfile profile;
  profile.Set("Ports", "COM3", "/dev/serial/by-id/usb-rig");
  profile.Set("Ports", "COM50", "/dev/ttyUSB7");
  profile.Set("Ports", "COM4", "");
  std::array<RigRow, kRigCount> rows{};
  RecordingMessageBox box;
  PortSlots mapped(rows, box, &profile);
  PortSlots unmapped(rows, box, nullptr);

  struct Case {
    const PortSlots* slots;
    int comIndex;
    const char* path;
  } cases[] = {
      {&mapped, 2, "/dev/serial/by-id/usb-rig"},
      {&mapped, 49, "/dev/ttyUSB7"},
#ifdef _WIN32
      {&mapped, 3, "\\\\.\\COM4"},  // an empty entry is no mapping
      {&mapped, 0, "\\\\.\\COM1"},
      {&unmapped, 2, "\\\\.\\COM3"},
      {&unmapped, 9, "\\\\.\\COM10"},
#else
      {&mapped, 3, "/dev/ttyS3"},  // an empty entry is no mapping
      {&mapped, 0, "/dev/ttyS0"},
      {&unmapped, 2, "/dev/ttyS2"},
      {&unmapped, 9, "/dev/ttyS9"},
#endif
      {&mapped, -1, ""},  // no port chosen: nothing to open
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.slots->DevicePath(c.comIndex), c.path) << c.comIndex;
  }
}

// A file the user wrote by hand, in their own spelling: a mapping rewrites the entry it has in
// place, a new one joins the section, and an unmapped name opens its default device again.
TEST(PortNamesTest, MappingANameWritesSectionPortsInTheFilesOwnSpelling) {
  testing::ScratchFolder folder;
  const std::string path = folder.Path() + "/tavro.ini";
  testing::WriteFile(path, "[ports]\ncom3 = /dev/ttyUSB0\n\n[Rig1]\nUse=1\n");
  {
    ProfileFile profile(path);
    EXPECT_TRUE(WritePortsEntry(profile, 2, "/dev/serial/by-id/usb-Rig_1234-if00-port0"));
    EXPECT_TRUE(WritePortsEntry(profile, 4, "/dev/ttyACM0"));
    EXPECT_EQ(MappedDevicePath(&profile, 2), "/dev/serial/by-id/usb-Rig_1234-if00-port0");
    EXPECT_FALSE(WritePortsEntry(profile, -1, "/dev/ttyS0"));  // no COM name chosen
  }
  EXPECT_EQ(testing::ReadFile(path),
            "[ports]\ncom3=/dev/serial/by-id/usb-Rig_1234-if00-port0\nCOM5=/dev/ttyACM0\n\n[Rig1]\nUse=1\n");

  ProfileFile reread(path);
  EXPECT_EQ(PortsEntry(reread, 4), "/dev/ttyACM0");
  EXPECT_TRUE(WritePortsEntry(reread, 2, ""));
  EXPECT_EQ(PortsEntry(reread, 2), "");
  EXPECT_EQ(MappedDevicePath(&reread, 2), DefaultSerialDevicePath(3));
  EXPECT_EQ(testing::ReadFile(path), "[ports]\ncom3=\nCOM5=/dev/ttyACM0\n\n[Rig1]\nUse=1\n");
}

}  // namespace
}  // namespace tavro
