#pragma once
// Port slots without devices, for the page and the poll cycle: the byte traffic goes to a FakePort
// (a fake rig per slot that records every byte), and opening and closing a slot only flips its
// open state unless the test makes the open fail. All slots start closed.

#include <array>

#include "riglink/rig_ports.h"
#include "support/fake_port.h"

namespace tavro::testing {

class FakeRigPorts final : public IRigPorts {
 public:
  FakeRigPorts() {
    for (int slot = 0; slot < kSlotCount; ++slot) rig.SetOpen(slot, false);
  }

  bool OpenPort(int slot) override {
    if (rig.IsOpen(slot)) return true;
    ++opens.at(Index(slot));
    // Slot 3 belongs to the external port, which this program never opens.
    if (failOpen.at(Index(slot)) || slot >= kRigCount) return false;
    rig.SetOpen(slot, true);
    return true;
  }
  void ClosePort(int slot) override {
    ++closeCalls.at(Index(slot));
    if (rig.IsOpen(slot)) rig.SetOpen(slot, false);
  }

  // A made-up handle per open slot, so a test can tell which slot is being watched.
  DeviceHandle ReadHandle(int slot) const override { return rig.IsOpen(slot) ? kFirstHandle + slot : kNoDeviceHandle; }
  static constexpr DeviceHandle kFirstHandle = 100;

  bool IsOpen(int slot) const override { return rig.IsOpen(slot); }
  int BytesWaiting(int slot) override { return rig.BytesWaiting(slot); }
  ByteRead ReadByte(int slot) override { return rig.ReadByte(slot); }
  int WriteByte(int slot, std::uint8_t byte) override { return rig.WriteByte(slot, byte); }
  void PurgeReceive(int slot) override { rig.PurgeReceive(slot); }
  void PurgeAll(int slot) override { rig.PurgeAll(slot); }

  FakePort rig;
  std::array<bool, kSlotCount> failOpen{};  // the device is missing or held by another program
  std::array<int, kSlotCount> opens{};      // open attempts on a closed slot
  std::array<int, kSlotCount> closeCalls{};

 private:
  static std::size_t Index(int slot) { return static_cast<std::size_t>(slot); }
};

}  // namespace tavro::testing
