#pragma once
// The port layer as the rig-control page and the poll cycle see it: the byte traffic of the
// dialects plus opening and closing a rig's slot. PortSlots is the real one; tests put fake rigs
// behind the same calls.

#include <functional>

#include "platform/readable_watch.h"
#include "protocols/port_io.h"
#include "protocols/rig_row.h"

namespace tavro {

class IRigPorts : public IPortIo {
 public:
  // Opens and configures rig slot 0..2 from its row. Returns true when the slot is open
  // afterwards; an open slot is left as it is. A failure has been shown to the operator.
  virtual bool OpenPort(int slot) = 0;
  // Lowers RTS and DTR, purges and closes; nothing for a closed slot.
  virtual void ClosePort(int slot) = 0;
  // The device handle of an open slot, for the event loop to watch for input; kNoDeviceHandle
  // for a closed slot or where the port cannot be watched.
  virtual DeviceHandle ReadHandle(int slot) const = 0;
};

// Opens or closes rig `rig`'s slot to follow its row's `use`, clears `use` again when the open
// failed, then re-evaluates the poll timer through `updatePollTimer`.
void ApplyRigUse(int rig, RigRow& row, IRigPorts& ports, const std::function<void(int rig)>& updatePollTimer);

}  // namespace tavro
