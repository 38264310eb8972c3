#pragma once
// What the dialects need from the port slots: single bytes in and out, the count of bytes the
// driver holds, and a purge of the receive side. The real slots implement it over serial
// devices; tests implement it with a fake rig that records every byte written.

#include <cstdint>

namespace tavro {

// What one read of a single byte found. A 0x00 byte and "nothing arrived" are different answers:
// a dialect that took the one for the other would put a byte into a frame that the rig never sent.
struct ByteRead {
  enum class Status { Byte, Nothing, Failed };
  Status status = Status::Nothing;
  std::uint8_t byte = 0;  // valid only with Status::Byte

  static constexpr ByteRead Got(std::uint8_t value) { return {Status::Byte, value}; }
  static constexpr ByteRead None() { return {Status::Nothing, 0}; }
  static constexpr ByteRead Failure() { return {Status::Failed, 0}; }
  constexpr bool HasByte() const { return status == Status::Byte; }
};

class IPortIo {
 public:
  virtual ~IPortIo() = default;
  virtual bool IsOpen(int slot) const = 0;
  // Bytes the driver holds for reading; 0 for a closed slot or a failed query.
  virtual int BytesWaiting(int slot) = 0;
  // One byte, or Nothing when the driver delivered none, or Failure when the read failed (a
  // closed slot, a vanished device).
  virtual ByteRead ReadByte(int slot) = 0;
  // 0 when sent (or skipped on a closed slot), 1 when the write failed.
  virtual int WriteByte(int slot, std::uint8_t byte) = 0;
  // Discards received bytes and aborts a pending read (PURGE_RXABORT | PURGE_RXCLEAR).
  virtual void PurgeReceive(int slot) = 0;
  // Discards both queues and aborts pending transfers (all four purge flags).
  virtual void PurgeAll(int slot) = 0;
};

}  // namespace tavro
