#pragma once
// The four port slots: Rig 1..3 on slots 0..2 and the external port on slot 3, which never opens.
// A slot is open exactly while it holds an open serial device.

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "platform/message_box.h"
#include "platform/profile.h"
#include "protocols/port_io.h"
#include "protocols/rig_row.h"

namespace tavro {

class SerialDevice;

class PortSlots final : public IPortIo {
 public:
  // `rows` are the page's rig rows, read live at every open. `profile` supplies section `Ports`
  // (COMn=/dev/...); it may be null, and then every COMn opens /dev/ttyS<n-1>.
  PortSlots(std::array<RigRow, kRigCount>& rows, IMessageBox& messages, const IProfile* profile);
  ~PortSlots() override;  // closes every slot
  PortSlots(const PortSlots&) = delete;
  PortSlots& operator=(const PortSlots&) = delete;

  // Opens and configures rig slot 0..2 from its row. Returns true when the slot is open
  // afterwards; an open slot is left as it is. A failure has been shown to the operator.
  bool OpenPort(int slot);
  // Lowers RTS and DTR, purges and closes; nothing for a closed slot.
  void ClosePort(int slot);
  // Opens or closes rig r's slot to follow its row's `use`; clears `use` when the open failed.
  // Then runs the handler set with SetUseAppliedHandler (the poll timer's re-evaluation).
  void ApplyRigUse(int rig);
  void SetUseAppliedHandler(std::function<void(int rig)> handler);

  // The device name as the operator knows it: "COM9:", "\\.\COM10".
  static std::string DeviceName(int comIndex);
  // The device path that COM name opens on this machine.
  std::string DevicePath(int comIndex) const;

  // IPortIo
  bool IsOpen(int slot) const override;
  int BytesWaiting(int slot) override;
  int ReadByte(int slot) override;
  int WriteByte(int slot, std::uint8_t byte) override;
  void PurgeReceive(int slot) override;
  void PurgeAll(int slot) override;

 private:
  std::array<RigRow, kRigCount>& m_rows;
  IMessageBox& m_messages;
  const IProfile* m_profile;
  std::array<std::unique_ptr<SerialDevice>, kSlotCount> m_slots;
  std::function<void(int)> m_useApplied;
};

}  // namespace tavro
