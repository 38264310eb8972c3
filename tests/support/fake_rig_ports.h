#pragma once
// Port slots without devices: each rig slot opens unless told to fail, records every byte written
// and every purge, and serves bytes queued by the test as the rig's replies.

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "riglink/rig_ports.h"

namespace tavro::testing {

class FakeRigPorts final : public IRigPorts {
 public:
  struct Slot {
    bool open = false;
    bool failOpen = false;  // the device is missing or held by another program
    std::vector<std::uint8_t> written;
    std::deque<std::uint8_t> incoming;
    int opens = 0;
    int closes = 0;
    int purgesAll = 0;
    int purgesReceive = 0;
  };

  bool OpenPort(int slot) override {
    Slot& s = At(slot);
    if (s.open) return true;
    if (s.failOpen || slot >= kRigCount) return false;
    s.open = true;
    ++s.opens;
    return true;
  }
  void ClosePort(int slot) override {
    Slot& s = At(slot);
    if (!s.open) return;
    s.open = false;
    ++s.closes;
  }
  bool IsOpen(int slot) const override { return slots.at(static_cast<std::size_t>(slot)).open; }
  int BytesWaiting(int slot) override {
    Slot& s = At(slot);
    return s.open ? static_cast<int>(s.incoming.size()) : 0;
  }
  int ReadByte(int slot) override {
    Slot& s = At(slot);
    if (s.incoming.empty()) return 0;
    const int b = s.incoming.front();
    s.incoming.pop_front();
    return b;
  }
  int WriteByte(int slot, std::uint8_t byte) override {
    Slot& s = At(slot);
    if (s.open) s.written.push_back(byte);
    return 0;
  }
  void PurgeReceive(int slot) override {
    Slot& s = At(slot);
    s.incoming.clear();
    ++s.purgesReceive;
  }
  void PurgeAll(int slot) override {
    Slot& s = At(slot);
    s.incoming.clear();
    ++s.purgesAll;
  }

  // Queues bytes as if the rig on `slot` had sent them.
  void Feed(int slot, const std::vector<std::uint8_t>& bytes) {
    Slot& s = At(slot);
    s.incoming.insert(s.incoming.end(), bytes.begin(), bytes.end());
  }
  std::vector<std::uint8_t> TakeWritten(int slot) {
    std::vector<std::uint8_t> out;
    out.swap(At(slot).written);
    return out;
  }

  std::array<Slot, kSlotCount> slots{};

 private:
  Slot& At(int slot) { return slots.at(static_cast<std::size_t>(slot)); }
};

}  // namespace tavro::testing
