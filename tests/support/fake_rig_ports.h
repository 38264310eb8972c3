#pragma once
// Port slots without devices, for the page and the poll cycle: the byte traffic goes to a FakePort
// (a fake rig per slot that records every byte), and opening and closing a slot only flips its
// open state unless the test makes the open fail. All slots start closed. A test can pull a
// slot's device (Unplug) and put it back (Replug), as an adapter is pulled and plugged in again.

#include <array>
#include <string>
#include <utility>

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
    lost.at(Index(slot)) = false;
    if (rig.IsOpen(slot)) rig.SetOpen(slot, false);
  }

  // The next device check finds the slot's device gone, for `reason`; until Replug it cannot open.
  void Unplug(int slot, std::string path, std::string reason) {
    unplugged.at(Index(slot)) = true;
    faults.at(Index(slot)) = {std::move(path), std::move(reason)};
  }
  void Replug(int slot) { unplugged.at(Index(slot)) = false; }

  PortState State(int slot) const override {
    if (lost.at(Index(slot))) return PortState::Lost;
    return rig.IsOpen(slot) ? PortState::Open : PortState::Closed;
  }
  PortFault Fault(int slot) const override { return faults.at(Index(slot)); }
  void SetLossListener(LossListener listener) override { m_loss = std::move(listener); }
  void CheckDevice(int slot) override {
    if (!rig.IsOpen(slot) || !unplugged.at(Index(slot))) return;
    lost.at(Index(slot)) = true;
    if (m_loss) m_loss(slot);
    rig.SetOpen(slot, false);
  }
  bool Reopen(int slot) override {
    if (rig.IsOpen(slot)) return true;
    if (!lost.at(Index(slot)) || unplugged.at(Index(slot))) return false;
    lost.at(Index(slot)) = false;
    rig.SetOpen(slot, true);
    return true;
  }

  // A made-up handle per open slot, so a test can tell which slot is being watched.
  DeviceHandle ReadHandle(int slot) const override { return rig.IsOpen(slot) ? kFirstHandle + slot : kNoDeviceHandle; }
  static constexpr DeviceHandle kFirstHandle = 100;

  bool IsOpen(int slot) const override { return rig.IsOpen(slot); }
  // Bytes the rig behind a slot has sent so far, as the test says.
  std::uint64_t HeardCount(int slot) override { return heard.at(Index(slot)); }
  int BytesWaiting(int slot) override { return rig.BytesWaiting(slot); }
  ByteRead ReadByte(int slot) override { return rig.ReadByte(slot); }
  int WriteByte(int slot, std::uint8_t byte) override { return rig.WriteByte(slot, byte); }
  void PurgeReceive(int slot) override { rig.PurgeReceive(slot); }
  void PurgeAll(int slot) override { rig.PurgeAll(slot); }

  FakePort rig;
  std::array<bool, kSlotCount> failOpen{};  // the device is missing or held by another program
  std::array<int, kSlotCount> opens{};      // open attempts on a closed slot
  std::array<int, kSlotCount> closeCalls{};
  std::array<bool, kSlotCount> unplugged{};
  std::array<bool, kSlotCount> lost{};
  std::array<std::uint64_t, kSlotCount> heard{};
  std::array<PortFault, kSlotCount> faults{};

 private:
  static std::size_t Index(int slot) { return static_cast<std::size_t>(slot); }
  LossListener m_loss;
};

}  // namespace tavro::testing
