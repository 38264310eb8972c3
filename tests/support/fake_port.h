#pragma once
// A fake rig behind every port slot: serves scripted bytes, records every byte written and every
// purge in one ordered trace, and can be closed or made to fail its writes or reads.

#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "protocols/port_io.h"

namespace tavro::testing {

class FakePort : public IPortIo {
 public:
  static constexpr int kSlots = 4;

  struct Event {
    enum Kind { kWrite, kPurgeReceive, kPurgeAll, kMark };
    int slot;  // -1 for a mark that belongs to every slot
    Kind kind;
    std::uint8_t byte = 0;
    std::string note;
  };

  // --- scripting ---
  void Feed(int slot, std::initializer_list<std::uint8_t> bytes) {
    m_slots.at(Index(slot)).incoming.insert(m_slots.at(Index(slot)).incoming.end(), bytes);
  }
  void Feed(int slot, const std::vector<std::uint8_t>& bytes) {
    auto& in = m_slots.at(Index(slot)).incoming;
    in.insert(in.end(), bytes.begin(), bytes.end());
  }
  void FeedText(int slot, std::string_view text) {
    auto& in = m_slots.at(Index(slot)).incoming;
    for (char c : text) in.push_back(static_cast<std::uint8_t>(c));
  }
  void SetOpen(int slot, bool open) { m_slots.at(Index(slot)).open = open; }
  // The next `n` writes to the slot succeed, then `failures` writes fail (-1: every later one).
  void FailWritesAfter(int slot, int n, int failures = -1) {
    m_slots.at(Index(slot)).writesLeft = n;
    m_slots.at(Index(slot)).failuresLeft = failures;
  }
  void FailReads(int slot, bool fail) { m_slots.at(Index(slot)).failReads = fail; }
  // The slot keeps reporting its fed bytes as waiting, but the next `reads` reads (-1: every
  // read) deliver nothing, as a driver does whose count runs ahead of what a read can take.
  // Endless empty reads turn into failures after kRunawayReads, so a caller that loops on them
  // ends and fails its test instead of hanging it.
  static constexpr int kRunawayReads = 1000;
  void DeliverNothing(int slot, int reads = -1) {
    m_slots.at(Index(slot)).emptyReadsLeft = reads;
    m_slots.at(Index(slot)).emptyReadsInARow = 0;
  }
  // Called after every byte that reached the rig, so a test can script the rig's answer.
  void OnWrite(std::function<void(int slot, std::uint8_t byte)> hook) { m_onWrite = std::move(hook); }
  // Puts a note into the trace, for instance from a clock, so waits show between the bytes.
  void Mark(std::string note) { m_trace.push_back({-1, Event::kMark, 0, std::move(note)}); }

  // --- inspection ---
  const std::vector<std::uint8_t>& Written(int slot) const { return m_slots.at(Index(slot)).written; }
  std::string WrittenText(int slot) const {
    const auto& w = Written(slot);
    return std::string(w.begin(), w.end());
  }
  std::size_t Pending(int slot) const { return m_slots.at(Index(slot)).incoming.size(); }
  int ReadCount(int slot) const { return m_slots.at(Index(slot)).reads; }
  int PurgeReceiveCount(int slot) const { return m_slots.at(Index(slot)).purgeReceives; }
  int PurgeAllCount(int slot) const { return m_slots.at(Index(slot)).purgeAlls; }
  const std::vector<Event>& Trace() const { return m_trace; }
  // The slot's trace as text: written bytes as upper-case hex, "purge", "purgeAll" and marks,
  // separated by single spaces, e.g. "purge sleep10 00 00 00 01 0C".
  std::string TraceText(int slot) const {
    std::string text;
    for (const Event& e : m_trace) {
      if (e.slot != slot && e.slot != -1) continue;
      if (!text.empty()) text += ' ';
      switch (e.kind) {
        case Event::kWrite: {
          char hex[3];
          std::snprintf(hex, sizeof hex, "%02X", e.byte);
          text += hex;
          break;
        }
        case Event::kPurgeReceive:
          text += "purge";
          break;
        case Event::kPurgeAll:
          text += "purgeAll";
          break;
        case Event::kMark:
          text += e.note;
          break;
      }
    }
    return text;
  }
  void ClearWritten(int slot) { m_slots.at(Index(slot)).written.clear(); }
  void ClearWritten() {
    for (auto& s : m_slots) s.written.clear();
    m_trace.clear();
  }

  // --- IPortIo ---
  bool IsOpen(int slot) const override { return m_slots.at(Index(slot)).open; }
  int BytesWaiting(int slot) override {
    const Slot& s = m_slots.at(Index(slot));
    return s.open ? static_cast<int>(s.incoming.size()) : 0;
  }
  ByteRead ReadByte(int slot) override {
    Slot& s = m_slots.at(Index(slot));
    ++s.reads;
    if (s.failReads) return ByteRead::Failure();
    if (s.emptyReadsLeft != 0) {
      if (s.emptyReadsLeft > 0) --s.emptyReadsLeft;
      if (++s.emptyReadsInARow > kRunawayReads) return ByteRead::Failure();
      return ByteRead::None();
    }
    if (s.incoming.empty()) return ByteRead::None();
    const std::uint8_t byte = s.incoming.front();
    s.incoming.pop_front();
    return ByteRead::Got(byte);
  }
  int WriteByte(int slot, std::uint8_t byte) override {
    Slot& s = m_slots.at(Index(slot));
    if (!s.open) return 0;
    if (s.writesLeft == 0 && s.failuresLeft != 0) {
      if (s.failuresLeft > 0 && --s.failuresLeft == 0) s.writesLeft = -1;
      return 1;
    }
    if (s.writesLeft > 0) --s.writesLeft;
    s.written.push_back(byte);
    m_trace.push_back({slot, Event::kWrite, byte, {}});
    if (m_onWrite) m_onWrite(slot, byte);
    return 0;
  }
  void PurgeReceive(int slot) override {
    Slot& s = m_slots.at(Index(slot));
    if (!s.open) return;
    s.incoming.clear();
    ++s.purgeReceives;
    m_trace.push_back({slot, Event::kPurgeReceive, 0, {}});
  }
  void PurgeAll(int slot) override {
    Slot& s = m_slots.at(Index(slot));
    if (!s.open) return;
    s.incoming.clear();
    ++s.purgeAlls;
    m_trace.push_back({slot, Event::kPurgeAll, 0, {}});
  }

 private:
  struct Slot {
    bool open = true;
    bool failReads = false;
    int emptyReadsLeft = 0;
    int emptyReadsInARow = 0;
    int reads = 0;
    int writesLeft = -1;
    int failuresLeft = -1;
    std::deque<std::uint8_t> incoming;
    std::vector<std::uint8_t> written;
    int purgeReceives = 0;
    int purgeAlls = 0;
  };
  static std::size_t Index(int slot) { return static_cast<std::size_t>(slot); }

  std::array<Slot, kSlots> m_slots{};
  std::vector<Event> m_trace;
  std::function<void(int, std::uint8_t)> m_onWrite;
};

}  // namespace tavro::testing
