#pragma once
// The port layer as the rig-control page and the poll cycle see it: the byte traffic of the
// dialects plus opening and closing a rig's slot. PortSlots is the real one; tests put fake rigs
// behind the same calls.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/readable_watch.h"
#include "protocols/port_io.h"
#include "protocols/rig_row.h"

namespace tavro {

// Where a rig slot stands. Lost: the rig is in use, but its device failed while open (pulled,
// switched off, broken); the slot was closed and is opened again when the device returns.
enum class PortState { Closed, Open, Lost };

// Why a lost port was not opened again although its path answers.
enum class PortRefusal {
  kNone,
  kHeld,         // another program holds the device
  kOtherDevice,  // another device than the one that was lost is at the path
};

// What a lost slot was: the device path it had open and the operating system's reason.
struct PortFault {
  std::string path;
  std::string reason;
};

class IRigPorts : public IPortIo {
 public:
  using LossListener = std::function<void(int slot)>;

  // Opens and configures rig slot 0..2 from its row. Returns true when the slot is open
  // afterwards; an open slot is left as it is. A failure has been shown to the operator.
  virtual bool OpenPort(int slot) = 0;
  // Lowers RTS and DTR, purges and closes; nothing for a closed slot.
  virtual void ClosePort(int slot) = 0;
  // The device handle of an open slot, for the event loop to watch for input; kNoDeviceHandle
  // for a closed slot or where the port cannot be watched.
  virtual DeviceHandle ReadHandle(int slot) const = 0;

  // Losing a port. Slots that cannot fail (stand-ins without devices) keep these defaults.
  virtual PortState State(int slot) const { return IsOpen(slot) ? PortState::Open : PortState::Closed; }
  virtual PortFault Fault(int /*slot*/) const { return {}; }
  // Called once per loss, just before the failed device is closed, so whoever watches its handle
  // can stop first. It must not use the port.
  virtual void SetLossListener(LossListener /*listener*/) {}
  // Looks whether an open slot's device is still there, without touching the line; a device that
  // is gone makes the slot lost.
  virtual void CheckDevice(int /*slot*/) {}
  // One quiet try to open a lost slot again with its row's present settings: no message on
  // failure. True when the slot is open afterwards.
  virtual bool Reopen(int slot) { return IsOpen(slot); }
  // Why the last Reopen of a lost slot did not open it, where its path answered.
  virtual PortRefusal Refusal(int /*slot*/) const { return PortRefusal::kNone; }
  // A running count of what the rig on an open slot has sent: bytes read plus bytes waiting.
  // It only ever matters whether it moved.
  virtual std::uint64_t HeardCount(int /*slot*/) { return 0; }
};

// Opens or closes rig `rig`'s slot to follow its row's `use`, clears `use` again when the open
// failed, then re-evaluates the poll timer through `updatePollTimer`.
void ApplyRigUse(int rig, RigRow& row, IRigPorts& ports, const std::function<void(int rig)>& updatePollTimer);

}  // namespace tavro
