#pragma once
// The four port slots: Rig 1..3 on slots 0..2 and the external port on slot 3, which never opens.
// A slot is open exactly while it holds an open serial device.

#include <array>
#include <memory>
#include <string>

#include "platform/message_box.h"
#include "platform/profile.h"
#include "protocols/rig_row.h"
#include "riglink/rig_ports.h"

namespace tavro {

class SerialDevice;

class PortSlots final : public IRigPorts {
 public:
  // `rows` are the page's rig rows, read live at every open. `profile` supplies section `Ports`
  // (COMn=/dev/...); it may be null, and then every COMn opens the system's own device for it
  // (/dev/ttyS<n-1>, \\.\COMn).
  PortSlots(std::array<RigRow, kRigCount>& rows, IMessageBox& messages, const IProfile* profile);
  ~PortSlots() override;  // closes every slot
  PortSlots(const PortSlots&) = delete;
  PortSlots& operator=(const PortSlots&) = delete;

  bool OpenPort(int slot) override;
  void ClosePort(int slot) override;
  DeviceHandle ReadHandle(int slot) const override;

  // The device name as the operator knows it: "COM9:", "\\.\COM10".
  static std::string DeviceName(int comIndex);
  // The device path that COM name opens on this machine.
  std::string DevicePath(int comIndex) const;

  // IPortIo
  bool IsOpen(int slot) const override;
  int BytesWaiting(int slot) override;
  ByteRead ReadByte(int slot) override;
  int WriteByte(int slot, std::uint8_t byte) override;
  void PurgeReceive(int slot) override;
  void PurgeAll(int slot) override;

 private:
  std::array<RigRow, kRigCount>& m_rows;
  IMessageBox& m_messages;
  const IProfile* m_profile;
  std::array<std::unique_ptr<SerialDevice>, kSlotCount> m_slots;
};

}  // namespace tavro
