#pragma once
// What the dialects need from the port slots: single bytes in and out, the count of bytes the
// driver holds, and a purge of the receive side. The real slots implement it over serial
// devices; tests implement it with a fake rig that records every byte written.

#include <cstdint>

namespace tavro {

class IPortIo {
 public:
  virtual ~IPortIo() = default;
  virtual bool IsOpen(int slot) const = 0;
  // Bytes the driver holds for reading; 0 for a closed slot or a failed query.
  virtual int BytesWaiting(int slot) = 0;
  // The byte read as 0..255; 0 when nothing was delivered; -1 when the read failed.
  virtual int ReadByte(int slot) = 0;
  // 0 when sent (or skipped on a closed slot), 1 when the write failed.
  virtual int WriteByte(int slot, std::uint8_t byte) = 0;
  // Discards received bytes and aborts a pending read (PURGE_RXABORT | PURGE_RXCLEAR).
  virtual void PurgeReceive(int slot) = 0;
  // Discards both queues and aborts pending transfers (all four purge flags).
  virtual void PurgeAll(int slot) = 0;
};

}  // namespace tavro
