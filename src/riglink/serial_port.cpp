/*
 * Owns the serial devices behind the port slots and tracks whether each slot is closed, open or
 * lost. OpenPort and Reopen share Open, which sets up the line from the slot's row; failures found
 * by ReadByte, WriteByte or CheckDevice go through Lose, which drops the device but remembers the
 * loss. A lost slot stays lost until Reopen succeeds or OpenPort or ClosePort clears the mark.
 * Rows are read at each open, so a changed port or speed reaches the line with the next one.
 */
#include "riglink/serial_port.h"

#include <chrono>
#include <cstdio>
#include <utility>

#include "platform/serial_device.h"
#include "platform/serial_device_identity.h"
#include "protocols/rig_kinds.h"
#include "riglink/port_map.h"

namespace tavro {

namespace {

constexpr const char* kCaption = "TAVRO";
constexpr std::chrono::milliseconds kWriteBound{10000};
constexpr int kDefaultBaud = 9600;
constexpr int kBaudBySpeedIndex[] = {4800, 9600, 19200, 38400, 57600, 115200};

// Index 0 gives 4800 and index 5 gives 115200. Anything outside the table, such as -1 for no
// selection, gives 9600. The table's order must match the speed selector's entries.
int BaudFor(int speedIndex) {
  constexpr int count = static_cast<int>(sizeof(kBaudBySpeedIndex) / sizeof(kBaudBySpeedIndex[0]));
  return speedIndex >= 0 && speedIndex < count ? kBaudBySpeedIndex[speedIndex] : kDefaultBaud;
}

bool IsRigSlot(int slot) { return slot >= 0 && slot < kRigCount; }

// The pattern must hold exactly one %s. A result longer than 127 characters is cut but still
// terminated.
std::string FormatName(const char* pattern, const std::string& name) {
  char text[128];
  std::snprintf(text, sizeof text, pattern, name.c_str());
  return text;
}

}  // namespace

PortSlots::PortSlots(std::array<RigRow, kRigCount>& rows, IMessageBox& messages, const IProfile* profile)
    : m_rows(rows), m_messages(messages), m_profile(profile), m_describe(DescribeSerialDevice) {}

PortSlots::~PortSlots() {
  for (int slot = 0; slot < kSlotCount; ++slot) ClosePort(slot);
}

// The index counts from zero: 2 gives "COM3:" and 9 gives "\\.\COM10", the form Windows needs from
// COM10 upwards. This name serves the messages; the path that is opened comes from DevicePath.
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

std::string PortSlots::DevicePath(int comIndex) const { return MappedDevicePath(m_profile, comIndex); }

bool PortSlots::OpenPort(int slot) {
  if (!IsRigSlot(slot)) return false;  // the external slot is never opened
  if (m_slots[slot]) return true;
  m_lost[slot] = false;  // opened on purpose: whatever was lost before is forgotten
  m_refusals[slot] = PortRefusal::kNone;
  OpenFailure failure;
  if (Open(slot, failure)) {
    // The identity is recorded only here, not in Reopen, so a returning device is compared with
    // the one the operator opened.
    m_devices[slot] = m_describe ? m_describe(m_slots[slot]->Path()) : std::nullopt;
    return true;
  }
  const std::string path = DevicePath(m_rows[slot].com);
  const std::string device = DeviceName(m_rows[slot].com);
  // The device name ends in a colon ("COM3:"), which the window's words put themselves.
  const std::string bare = !device.empty() && device.back() == ':' ? device.substr(0, device.size() - 1) : device;
  // Asked only after the open has failed, and it changes just the wording of the message.
  const bool held = !path.empty() && SerialDeviceHeldElsewhere(path);
  OperatorMessage message;
  message.console = FormatName(failure.console, device) + '\n';
  message.console += path.empty() ? std::string("no port selected")
                                  : path + ": " + (held ? "another program holds it (" + failure.reason + ")" : failure.reason);
  message.window = Format(failure.step, {bare}) + '\n';
  message.window += path.empty() ? std::string(OperatorTextFor(OperatorText::kNoPortSelected))
                                 : path + ": " + (held ? Format(OperatorText::kHeldElsewhere, {failure.reason}) : failure.reason);
  m_messages.ShowMessage(message, kCaption, MessageIcon::Error);
  return false;
}

// The slot must be empty on entry. Open leaves the lost mark and the refusal to its callers, so a
// failed Reopen can be tried again.
bool PortSlots::Open(int slot, OpenFailure& failure) {
  const RigRow& row = m_rows[slot];
  const std::string path = DevicePath(row.com);

  failure = {OperatorText::kOpenError, "%s open error", "no port selected"};
  std::unique_ptr<SerialDevice> device;
  if (!path.empty()) device = SerialDevice::Open(path, failure.reason);
  if (!device) return false;
  // The device goes into its slot before it is configured, so that failStep can undo a
  // half-finished open through Close.
  m_slots[slot] = std::move(device);
  SerialDevice& port = *m_slots[slot];

  auto failStep = [&](OperatorText step, const char* console) {
    // The error text has to be taken before Close, which destroys the device that `port` refers
    // to.
    failure = {step, console, port.LastError()};
    Close(slot);
    return false;
  };

  if (!port.PrepareLine()) return failStep(OperatorText::kSetupError1, "%s set 1 error");
  if (!port.SetTimeouts(kWriteBound)) return failStep(OperatorText::kSetupError2, "%s set 2 error");
  if (!port.LoadLineSettings()) return failStep(OperatorText::kSetupError4, "%s set 4 error");
  // The line settings of the row's kind (every kind so far is reached over a serial line).
  const LineSettings& kindLine = KindTraits(row.kind).line;
  SerialLineSettings line;
  line.baudRate = BaudFor(row.speed);
  line.dataBits = kindLine.dataBits;
  line.stopBits = kindLine.stopBits;
  if (!port.ApplyLineSettings(line)) return failStep(OperatorText::kSetupError5, "%s set 5 error");
  // Drops whatever was queued before the line had its settings, so it is not read as a rig's
  // answer.
  port.Purge(true, true);
  // Devices without modem-control lines refuse these; the line works all the same.
  port.SetDtr(row.dtrRts);
  port.SetRts(row.dtrRts);
  m_bytesRead[slot] = 0;
  return true;
}

void PortSlots::ClosePort(int slot) {
  if (!IsSlot(slot)) return;
  // A lost slot has no device, so Close returns at once for it; clearing the mark here is what
  // turns it from Lost to Closed.
  m_lost[slot] = false;  // closed on purpose: no longer waited for
  m_refusals[slot] = PortRefusal::kNone;
  Close(slot);
}

void PortSlots::Close(int slot) {
  if (!m_slots[slot]) return;
  SerialDevice& port = *m_slots[slot];
  port.SetRts(false);
  port.SetDtr(false);
  port.Purge(true, true);
  m_slots[slot].reset();
}

// The order matters: the path is copied while the device still exists, and the listener runs
// before the handle is closed. A second call for the same loss finds the slot empty and returns,
// so the listener hears of it once.
void PortSlots::Lose(int slot, const std::string& reason) {
  if (!IsRigSlot(slot) || !m_slots[slot]) return;
  m_lost[slot] = true;
  m_faults[slot] = {m_slots[slot]->Path(), reason};
  if (m_lossListener) m_lossListener(slot);
  // Nothing is left to lower or purge on a device that is gone; closing is all.
  m_slots[slot].reset();
}

PortState PortSlots::State(int slot) const {
  // Lost from the moment the failure is known, also while the loss listener runs.
  if (IsSlot(slot) && m_lost[slot]) return PortState::Lost;
  return IsOpen(slot) ? PortState::Open : PortState::Closed;
}

// The record is not cleared by a later open or close, so it describes the present only while State
// is Lost.
PortFault PortSlots::Fault(int slot) const { return IsSlot(slot) ? m_faults[slot] : PortFault{}; }

void PortSlots::CheckDevice(int slot) {
  if (!IsOpen(slot)) return;
  SerialDevice& port = *m_slots[slot];
  if (port.Gone()) Lose(slot, port.LastError());
}

bool PortSlots::Reopen(int slot) {
  if (IsOpen(slot)) return true;
  if (!IsRigSlot(slot) || !m_lost[slot]) return false;
  // The row's present port is used, so a port chosen during the loss is tried too, but a device
  // there with another identity is refused. OpenPort makes no such comparison.
  const std::string path = DevicePath(m_rows[slot].com);
  const std::optional<std::string>& had = m_devices[slot];
  if (had && !had->empty() && m_describe) {
    // The same path may now lead to any adapter that came up under it; bytes meant for the rig
    // must not reach a GPS or another radio.
    const std::optional<std::string> there = m_describe(path);
    // When nothing can be described at the path, the check is skipped and Open decides.
    if (there && *there != *had) {
      m_refusals[slot] = PortRefusal::kOtherDevice;
      return false;
    }
  }
  OpenFailure failure;
  if (!Open(slot, failure)) {
    m_refusals[slot] = !path.empty() && SerialDeviceHeldElsewhere(path) ? PortRefusal::kHeld : PortRefusal::kNone;
    return false;
  }
  m_refusals[slot] = PortRefusal::kNone;
  m_lost[slot] = false;
  return true;
}

std::uint64_t PortSlots::HeardCount(int slot) {
  if (!IsOpen(slot)) return 0;
  // Reading does not move the sum: 12 read and 3 waiting make 15, and after one more read 13 and 2
  // still do. A newly arrived byte makes it 16.
  return m_bytesRead[slot] + static_cast<std::uint64_t>(m_slots[slot]->BytesWaiting());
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
  SerialDevice& port = *m_slots[slot];
  switch (port.ReadByte(byte)) {
    case SerialRead::Byte:
      ++m_bytesRead[slot];
      return ByteRead::Got(byte);
    case SerialRead::Nothing: return ByteRead::None();
    case SerialRead::Failed: break;
  }
  // Only a failed read loses the slot; an empty queue returned above. `port` must not be used
  // after this call.
  Lose(slot, port.LastError());
  return ByteRead::Failure();
}

// Returns 1 only for the write that fails and loses the slot. Later writes find it closed and
// return 0, the same as success, so check State to tell them apart.
int PortSlots::WriteByte(int slot, std::uint8_t byte) {
  if (!IsOpen(slot)) return 0;
  SerialDevice& port = *m_slots[slot];
  if (port.WriteByte(byte)) return 0;
  Lose(slot, port.LastError());
  return 1;
}

void PortSlots::PurgeReceive(int slot) {
  // Only received bytes are dropped; a command still being sent goes out.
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
  // Runs last so that the timer decision sees the final `use`, already cleared if the open failed.
  if (updatePollTimer) updatePollTimer(rig);
}

}  // namespace tavro
