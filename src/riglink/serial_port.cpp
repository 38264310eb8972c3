#include "riglink/serial_port.h"

#include <chrono>
#include <cstdio>
#include <utility>

#include "platform/serial_device.h"

namespace tavro {

namespace {

constexpr const char* kCaption = "TAVRO";
constexpr const char* kPortsSection = "Ports";
constexpr std::chrono::milliseconds kWriteBound{10000};
constexpr int kDefaultBaud = 9600;
constexpr int kBaudBySpeedIndex[] = {4800, 9600, 19200, 38400, 57600, 115200};

int BaudFor(int speedIndex) {
  constexpr int count = static_cast<int>(sizeof(kBaudBySpeedIndex) / sizeof(kBaudBySpeedIndex[0]));
  return speedIndex >= 0 && speedIndex < count ? kBaudBySpeedIndex[speedIndex] : kDefaultBaud;
}

// ICOM rigs run one stop bit; the YAESU rigs want two, and so does a row with no kind chosen.
int StopBitsFor(int kind) { return kind == kKindIcom ? 1 : 2; }

bool IsRigSlot(int slot) { return slot >= 0 && slot < kRigCount; }
bool IsSlot(int slot) { return slot >= 0 && slot < kSlotCount; }

std::string Format(const char* pattern, const std::string& name) {
  char text[128];
  std::snprintf(text, sizeof text, pattern, name.c_str());
  return text;
}

}  // namespace

PortSlots::PortSlots(std::array<RigRow, kRigCount>& rows, IMessageBox& messages, const IProfile* profile)
    : m_rows(rows), m_messages(messages), m_profile(profile) {}

PortSlots::~PortSlots() {
  for (int slot = 0; slot < kSlotCount; ++slot) ClosePort(slot);
}

std::string PortSlots::DeviceName(int comIndex) {
  const int port = comIndex + 1;
  char name[32];
  if (port >= 10) {
    std::snprintf(name, sizeof name, "\\\\.\\COM%d", port);
  } else {
    std::snprintf(name, sizeof name, "COM%d:", port);
  }
  return name;
}

std::string PortSlots::DevicePath(int comIndex) const {
  const int port = comIndex + 1;
  if (port < 1) return {};  // no port chosen: there is nothing to open
  const std::string key = "COM" + std::to_string(port);
  if (m_profile != nullptr) {
    std::string mapped = m_profile->GetString(kPortsSection, key, "");
    if (!mapped.empty()) return mapped;
  }
  return DefaultSerialDevicePath(port);
}

bool PortSlots::OpenPort(int slot) {
  if (!IsRigSlot(slot)) return false;  // the external slot is never opened
  if (m_slots[slot]) return true;

  const RigRow& row = m_rows[slot];
  const std::string name = DeviceName(row.com);
  const std::string path = DevicePath(row.com);

  auto tell = [&](const char* pattern, const std::string& reason) {
    std::string text = Format(pattern, name);
    text += '\n';
    text += path.empty() ? std::string("no port selected") : path + ": " + reason;
    m_messages.Show(text, kCaption, MessageIcon::Error);
  };

  std::string reason = "no port selected";
  std::unique_ptr<SerialDevice> device;
  if (!path.empty()) device = SerialDevice::Open(path, reason);
  if (!device) {
    tell("%s open error        ", reason);
    return false;
  }
  m_slots[slot] = std::move(device);
  SerialDevice& port = *m_slots[slot];

  auto failStep = [&](const char* pattern) {
    tell(pattern, port.LastError());
    ClosePort(slot);
    return false;
  };

  if (!port.PrepareLine()) return failStep("%s set 1 error        ");
  if (!port.SetTimeouts(kWriteBound)) return failStep("%s set 2 error        ");
  if (!port.LoadLineSettings()) return failStep("%s set 4 error        ");
  SerialLineSettings line;
  line.baudRate = BaudFor(row.speed);
  line.dataBits = 8;
  line.stopBits = StopBitsFor(row.kind);
  if (!port.ApplyLineSettings(line)) return failStep("%s set 5 error        ");
  port.Purge(true, true);
  // Devices without modem-control lines refuse these; the line works all the same.
  port.SetDtr(row.dtrRts);
  port.SetRts(row.dtrRts);
  return true;
}

void PortSlots::ClosePort(int slot) {
  if (!IsSlot(slot) || !m_slots[slot]) return;
  SerialDevice& port = *m_slots[slot];
  port.SetRts(false);
  port.SetDtr(false);
  port.Purge(true, true);
  m_slots[slot].reset();
}

DeviceHandle PortSlots::ReadHandle(int slot) const {
  return IsOpen(slot) ? m_slots[slot]->Handle() : kNoDeviceHandle;
}

bool PortSlots::IsOpen(int slot) const { return IsSlot(slot) && m_slots[slot] != nullptr; }

int PortSlots::BytesWaiting(int slot) { return IsOpen(slot) ? m_slots[slot]->BytesWaiting() : 0; }

ByteRead PortSlots::ReadByte(int slot) {
  // Reading a closed slot is a failed read, as reading through no device at all would be.
  if (!IsOpen(slot)) return ByteRead::Failure();
  std::uint8_t byte = 0;
  switch (m_slots[slot]->ReadByte(byte)) {
    case SerialRead::Byte: return ByteRead::Got(byte);
    case SerialRead::Nothing: return ByteRead::None();
    case SerialRead::Failed: break;
  }
  return ByteRead::Failure();
}

int PortSlots::WriteByte(int slot, std::uint8_t byte) {
  if (!IsOpen(slot)) return 0;
  return m_slots[slot]->WriteByte(byte) ? 0 : 1;
}

void PortSlots::PurgeReceive(int slot) {
  if (IsOpen(slot)) m_slots[slot]->Purge(true, false);
}

void PortSlots::PurgeAll(int slot) {
  if (IsOpen(slot)) m_slots[slot]->Purge(true, true);
}

void ApplyRigUse(int rig, RigRow& row, IRigPorts& ports, const std::function<void(int rig)>& updatePollTimer) {
  if (row.use) {
    ports.OpenPort(rig);
    if (!ports.IsOpen(rig)) row.use = false;
  } else {
    ports.ClosePort(rig);
  }
  if (updatePollTimer) updatePollTimer(rig);
}

}  // namespace tavro
