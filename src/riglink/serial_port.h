#pragma once
// The four port slots: Rig 1..3 on slots 0..2 and the external port on slot 3, which never opens.
// A slot is open exactly while it holds an open serial device. A device that fails while open
// (a failed read or write, a hang-up) is closed at once and its slot is lost until it is reopened
// or closed on purpose.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/message_box.h"
#include "platform/profile.h"
#include "protocols/rig_row.h"
#include "resources/operator_texts.h"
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
  PortState State(int slot) const override;
  PortFault Fault(int slot) const override;
  void SetLossListener(LossListener listener) override { m_lossListener = std::move(listener); }
  void CheckDevice(int slot) override;
  // Opens a lost slot again, but only on the device it had: where the system describes devices,
  // another one at the same path is left alone.
  bool Reopen(int slot) override;
  PortRefusal Refusal(int slot) const override { return IsSlot(slot) ? m_refusals[slot] : PortRefusal::kNone; }
  // Tells devices apart (DescribeSerialDevice unless replaced, as tests do).
  using DeviceDescriber = std::function<std::optional<std::string>(const std::string& path)>;
  void SetDeviceDescriber(DeviceDescriber describe) { m_describe = std::move(describe); }
  std::uint64_t HeardCount(int slot) override;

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
  // Opens and configures the slot; on failure the message's first line and the reason.
  struct OpenFailure {
    OperatorText step = OperatorText::kOpenError;  // which step failed: the window's words
    const char* console = nullptr;                 // "%s open error" and its kin, for the COM name
    std::string reason;
  };
  bool Open(int slot, OpenFailure& failure);
  void Close(int slot);
  // The device failed: remembered as lost, the listener told, the device closed; once.
  void Lose(int slot, const std::string& reason);

  std::array<RigRow, kRigCount>& m_rows;
  IMessageBox& m_messages;
  const IProfile* m_profile;
  std::array<std::unique_ptr<SerialDevice>, kSlotCount> m_slots;
  std::array<bool, kSlotCount> m_lost{};
  std::array<PortFault, kSlotCount> m_faults{};
  std::array<std::uint64_t, kSlotCount> m_bytesRead{};
  // What the device of each slot was when it was opened on purpose.
  std::array<std::optional<std::string>, kSlotCount> m_devices{};
  std::array<PortRefusal, kSlotCount> m_refusals{};
  DeviceDescriber m_describe;
  LossListener m_lossListener;
  static bool IsSlot(int slot) { return slot >= 0 && slot < kSlotCount; }
};

}  // namespace tavro
