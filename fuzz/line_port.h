#pragma once
// A port slot for the harnesses that drive a dialect many thousand times a second: what the rig
// sent waits in a small buffer, what the dialect writes is kept only as far as a harness asks
// (the last `keep` bytes), and nothing is traced. The tests' FakePort records every event, which
// is what a test wants and what would make a harness measure its trace.

#include <cstddef>
#include <cstdint>
#include <string>

#include "protocols/port_io.h"

namespace tavro::fuzz {

class LinePort final : public IPortIo {
 public:
  static constexpr int kSlots = 4;

  void Feed(int slot, const std::uint8_t* data, std::size_t size) {
    Slot& s = m_slots[Index(slot)];
    if (s.start == s.incoming.size()) {
      s.incoming.clear();
      s.start = 0;
    }
    s.incoming.append(reinterpret_cast<const char*>(data), size);
  }
  std::size_t Pending(int slot) const { return m_slots[Index(slot)].incoming.size() - m_slots[Index(slot)].start; }
  void SetOpen(int slot, bool open) { m_slots[Index(slot)].open = open; }
  // What the dialect wrote to the slot since the last ClearWritten.
  const std::string& Written(int slot) const { return m_slots[Index(slot)].written; }
  void ClearWritten(int slot) { m_slots[Index(slot)].written.clear(); }
  // Writes are kept only while a harness wants them (the send encoders); the receive path's
  // polls are thrown away.
  void KeepWrites(bool keep) { m_keep = keep; }

  bool IsOpen(int slot) const override { return m_slots[Index(slot)].open; }
  int BytesWaiting(int slot) override {
    return m_slots[Index(slot)].open ? static_cast<int>(Pending(slot)) : 0;
  }
  ByteRead ReadByte(int slot) override {
    Slot& s = m_slots[Index(slot)];
    if (!s.open) return ByteRead::Failure();
    if (s.start == s.incoming.size()) return ByteRead::None();
    return ByteRead::Got(static_cast<std::uint8_t>(s.incoming[s.start++]));
  }
  int WriteByte(int slot, std::uint8_t byte) override {
    Slot& s = m_slots[Index(slot)];
    if (m_keep && s.open) s.written.push_back(static_cast<char>(byte));
    return 0;
  }
  void PurgeReceive(int slot) override {
    Slot& s = m_slots[Index(slot)];
    s.incoming.clear();
    s.start = 0;
  }
  void PurgeAll(int slot) override { PurgeReceive(slot); }

 private:
  struct Slot {
    bool open = true;
    std::string incoming;
    std::size_t start = 0;
    std::string written;
  };
  static std::size_t Index(int slot) {
    return slot >= 0 && slot < kSlots ? static_cast<std::size_t>(slot) : static_cast<std::size_t>(kSlots - 1);
  }
  Slot m_slots[kSlots];
  bool m_keep = false;
};

}  // namespace tavro::fuzz
