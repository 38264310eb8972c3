#include "protocols/rig_dialects.h"

#include <array>
#include <span>

#include "protocols/civ.h"
#include "protocols/mode_table.h"
#include "protocols/number_text.h"
#include "protocols/yaesu.h"

namespace tavro {
namespace {

// Subtracting a rig's offset can leave its dial frequency a few thousandths of a hertz under a
// whole unit (an offset typed with more decimals than a rig shows, such as 116.000000005), and the
// YAESU fields truncate to whole units. A hundredth of a hertz lifts such a value back onto the
// unit it stands for; it never carries a value that is a whole unit short.
constexpr double kTargetNudgeMHz = 0.00000001;

struct SlotState {
  ReceiveState rx;
  double clarifierHz = 0.0;      // from the last YAESU2 status frame
  std::uint8_t clarifierTx = 0;  // bit 0 of byte 9 of that frame
};

void Apply(const Decoded& decoded, std::string& freq, std::string& mode) {
  if (decoded.freq) freq = *decoded.freq;
  if (decoded.mode) mode = *decoded.mode;
}

}  // namespace

struct RigDialects::Impl {
  IPortIo& ports;
  IClock& clock;
  const IRigEnvironment& env;
  std::array<SlotState, kSlotCount> slots{};
  // Only one rig is read at a time, so these are shared by all slots.
  yaesu::StallState stall;
  int modePollCount = 0;

  Impl(IPortIo& p, IClock& c, const IRigEnvironment& e) : ports(p), clock(c), env(e) {}

  static bool ValidSlot(int slot) { return slot >= 0 && slot < kSlotCount; }

  bool BytesWaiting(int slot) { return ports.IsOpen(slot) && ports.BytesWaiting(slot) > 0; }

  // The first failed write ends the message; the rest of it is dropped.
  void Write(int slot, std::span<const std::uint8_t> bytes) {
    for (std::uint8_t byte : bytes) {
      if (ports.WriteByte(slot, byte) != 0) return;
    }
  }
  void WriteText(int slot, std::string_view text) {
    for (char c : text) {
      if (ports.WriteByte(slot, static_cast<std::uint8_t>(c)) != 0) return;
    }
  }
  // Binary YAESU rigs need a clean receive side and a moment before each command.
  void WriteBinaryCommand(int slot, const yaesu::Command& command) {
    ports.PurgeReceive(slot);
    clock.Sleep(yaesu::kCommandSettle);
    Write(slot, command);
  }

  // Each branch returns false when a read brought no byte, which ends the receive loop: a port
  // that keeps reporting input it cannot deliver must not hold the poll tick forever, and a read
  // that delivered nothing must not put a byte into the frame.
  bool ReceiveIcom(int slot, std::string& freq, std::string& mode) {
    const ByteRead read = ports.ReadByte(slot);
    if (!read.HasByte()) return false;
    Apply(civ::ReceiveByte(slots[slot].rx, read.byte), freq, mode);
    return true;
  }

  // Appends one byte read from the slot; false when no byte came.
  bool ReadInto(int slot, ReceiveState& rx) {
    const ByteRead read = ports.ReadByte(slot);
    if (!read.HasByte()) return false;
    rx.rxBuffer[static_cast<std::size_t>(rx.rxCount++)] = read.byte;
    return true;
  }

  bool ReceiveYaesu1(int slot, std::string& freq, std::string& mode) {
    ReceiveState& rx = slots[slot].rx;
    bool ok = true;
    while (BytesWaiting(slot) && rx.rxCount < civ::kBufferSize) {
      if (!ReadInto(slot, rx)) {
        ok = false;
        break;
      }
    }
    Apply(yaesu::TakeYaesu1Reply(rx), freq, mode);
    return ok;
  }

  bool DiscardWaiting(int slot) {
    while (BytesWaiting(slot)) {
      if (!ports.ReadByte(slot).HasByte()) return false;
    }
    return true;
  }

  bool ReceiveYaesu2(int slot, std::string& freq, std::string& mode) {
    SlotState& state = slots[slot];
    ReceiveState& rx = state.rx;
    while (rx.rxCount < yaesu::kYaesu2StatusLength && BytesWaiting(slot)) {
      if (!ReadInto(slot, rx)) return false;
    }
    if (rx.rxCount < yaesu::kYaesu2StatusLength) return true;
    const yaesu::Yaesu2Status status = yaesu::DecodeYaesu2Status(rx.rxBuffer.data());
    freq = status.freq;
    mode = status.mode;
    state.clarifierHz = status.clarifierHz;
    state.clarifierTx = status.clarifierTx;
    rx.rxCount = 0;
    // The frame is the first sixteen bytes after the purge; anything after it is stale.
    return DiscardWaiting(slot);
  }

  bool ReceiveYaesu3(int slot, std::string& freq, std::string& mode) {
    ReceiveState& rx = slots[slot].rx;
    if (!ReadInto(slot, rx)) return false;
    if (rx.rxBuffer[static_cast<std::size_t>(rx.rxCount - 1)] == ';') {
      const std::string_view message(reinterpret_cast<const char*>(rx.rxBuffer.data()),
                                     static_cast<std::size_t>(rx.rxCount));
      HandleYaesu3Message(slot, message, freq, mode);
      rx.rxCount = 0;
      return true;
    }
    if (rx.rxCount >= yaesu::kYaesu3MessageLimit) {
      rx.rxCount = 0;
      return DiscardWaiting(slot);
    }
    return true;
  }

  void HandleYaesu3Message(int slot, std::string_view text, std::string& freq, std::string& mode) {
    const int digits = yaesu::ParseDigitCount(env.Row(slot).digits);
    const yaesu::Yaesu3Message message = yaesu::ClassifyYaesu3(text, digits);
    switch (message.kind) {
      case yaesu::Yaesu3Message::kFrequency:
        freq = message.value;
        break;
      case yaesu::Yaesu3Message::kMode:
        mode = message.value;
        break;
      case yaesu::Yaesu3Message::kAskFrequency: {
        const auto answer = yaesu::BuildYaesu3FrequencyAnswer(ParseDecimal(env.PanelDisplayText()), digits);
        if (answer) WriteText(slot, *answer);
        break;
      }
      case yaesu::Yaesu3Message::kAskMode:
        WriteText(slot, Yaesu3ModeAnswer(env.PanelLastMode(), ParseDecimal(env.PanelDisplayText())));
        break;
      case yaesu::Yaesu3Message::kDrop:
        break;
    }
  }

  void PollYaesu1(int slot) {
    if (env.ScanRunning()) return;
    ReceiveState& rx = slots[slot].rx;
    if (rx.rxCount == 0) {
      stall = {};
      Write(slot, yaesu::kYaesu1ReadRequest);
    } else if (yaesu::CountStall(stall, rx.rxCount)) {
      rx.rxCount = 0;  // given up; the next cycle asks again
    }
  }

  void PollYaesu2(int slot) {
    ReceiveState& rx = slots[slot].rx;
    if (rx.rxCount == 0) {
      stall = {};
      if (!ports.IsOpen(slot)) return;
      ports.PurgeReceive(slot);
      Write(slot, yaesu::kYaesu2StatusRequest);
      clock.Sleep(yaesu::kStatusSettle);
    } else if (yaesu::CountStall(stall, rx.rxCount)) {
      // A frame that stays short would otherwise stop every further status request.
      rx.rxCount = 0;
    }
  }

  void PollYaesu3(int slot) {
    if (env.TuneDirection() != 0) return;
    if (ports.IsOpen(slot)) {
      clock.Sleep(yaesu::kCommandSettle);
      WriteText(slot, yaesu::kYaesu3AskFrequency);
      clock.Sleep(yaesu::kCommandSettle);
    }
    if (modePollCount >= yaesu::kModePollEvery) {
      modePollCount = 0;
      if (ports.IsOpen(slot)) WriteText(slot, yaesu::kYaesu3AskMode);
    }
    ++modePollCount;
  }
};

RigDialects::RigDialects(IPortIo& ports, IClock& clock, const IRigEnvironment& env)
    : m_impl(std::make_unique<Impl>(ports, clock, env)) {}

RigDialects::~RigDialects() = default;

void RigDialects::ReceivePort(int slot, std::string& freq, std::string& mode) {
  freq.clear();
  mode.clear();
  if (!Impl::ValidSlot(slot)) return;
  Impl& impl = *m_impl;
  const RigRow& row = impl.env.Row(slot);
  ReceiveState& rx = impl.slots[slot].rx;
  if (!row.use || !row.read) {
    rx.rxCount = 0;
    return;
  }
  const int kind = row.kind;
  if (kind < kKindIcom || kind > kKindYaesu3) return;

  while (impl.BytesWaiting(slot)) {
    if (rx.rxCount == 0) {
      rx.civToRig = false;
      rx.civRigAddress = civ::ParseAddress(row.rigId);
      rx.civPcAddress = civ::ParseAddress(row.pcId);
    }
    bool ok = true;
    switch (kind) {
      case kKindIcom:
        ok = impl.ReceiveIcom(slot, freq, mode);
        break;
      case kKindYaesu1:
        ok = impl.ReceiveYaesu1(slot, freq, mode);
        break;
      case kKindYaesu2:
        ok = impl.ReceiveYaesu2(slot, freq, mode);
        break;
      default:
        ok = impl.ReceiveYaesu3(slot, freq, mode);
        break;
    }
    if (!ok) break;
  }

  switch (kind) {
    case kKindYaesu1:
      impl.PollYaesu1(slot);
      break;
    case kKindYaesu2:
      impl.PollYaesu2(slot);
      break;
    case kKindYaesu3:
      impl.PollYaesu3(slot);
      break;
    default:
      break;  // ICOM rigs report by themselves
  }
}

void RigDialects::AskReadRig(int slot) {
  if (!Impl::ValidSlot(slot)) return;
  const RigRow& row = m_impl->env.Row(slot);
  if (row.kind != kKindIcom) return;
  const civ::Addresses addresses{civ::ParseAddress(row.rigId), civ::ParseAddress(row.pcId)};
  m_impl->Write(slot, civ::BuildReadRequest(civ::kCmdReadFreq, addresses));
  m_impl->Write(slot, civ::BuildReadRequest(civ::kCmdReadMode, addresses));
}

double DialFrequencyMHz(const RigRow& row, const std::string& freq) {
  double freqMHz = ParseDecimal(freq);
  if (row.offsetOn) freqMHz = freqMHz - ParseDecimal(row.offsetMHz) + kTargetNudgeMHz;
  return freqMHz;
}

bool FrequencyFieldHolds(const RigRow& row, const std::string& freq) {
  const double freqMHz = DialFrequencyMHz(row, freq);
  switch (row.kind) {
    case kKindIcom:
      return civ::FrequencyDigits(freqMHz).has_value();
    case kKindYaesu1:
    case kKindYaesu2:
      return yaesu::TenHzDigits(freqMHz).has_value();
    case kKindYaesu3:
      return yaesu::BuildYaesu3Frequency(freqMHz, yaesu::ParseDigitCount(row.digits)).has_value();
    default:
      return true;
  }
}

void RigDialects::SendPort(int slot, const std::string& freq, const std::string& mode, bool freqChanged,
                           bool modeChanged) {
  if (!freqChanged && !modeChanged) return;
  if (!Impl::ValidSlot(slot)) return;
  Impl& impl = *m_impl;
  const RigRow& row = impl.env.Row(slot);
  const double freqMHz = DialFrequencyMHz(row, freq);

  switch (row.kind) {
    case kKindIcom: {
      const civ::Addresses addresses{civ::ParseAddress(row.rigId), civ::ParseAddress(row.pcId)};
      if (modeChanged && !mode.empty()) {
        if (const auto code = IcomSendCode(mode, freqMHz)) {
          impl.Write(slot, civ::BuildModeFrame(*code, addresses, row.trxSend));
        }
      }
      if (freqChanged) {
        if (const auto frame = civ::BuildFrequencyFrame(freqMHz, addresses, row.trxSend)) {
          impl.Write(slot, *frame);
        }
      }
      break;
    }
    case kKindYaesu1:
      if (!mode.empty()) {
        if (const auto command = Yaesu1SendCommand(mode, freqMHz)) impl.WriteBinaryCommand(slot, *command);
      }
      if (freqChanged) {
        if (const auto command = yaesu::BuildYaesu1Frequency(freqMHz)) impl.WriteBinaryCommand(slot, *command);
      }
      break;
    case kKindYaesu2: {
      if (!mode.empty()) {
        if (const auto command = Yaesu2SendCommand(mode, freqMHz)) impl.WriteBinaryCommand(slot, *command);
      }
      // Picks up a waiting status frame first, so the clarifier below is the rig's current one.
      std::string scratchFreq;
      std::string scratchMode;
      ReceivePort(slot, scratchFreq, scratchMode);
      if (freqChanged) {
        if (const auto command = yaesu::BuildYaesu2Frequency(freqMHz)) impl.WriteBinaryCommand(slot, *command);
      }
      if (row.read && freqChanged) {
        const SlotState& state = impl.slots[slot];
        for (const auto& command : yaesu::BuildYaesu2Clarifier(state.clarifierHz, state.clarifierTx)) {
          impl.WriteBinaryCommand(slot, command);
        }
      }
      break;
    }
    case kKindYaesu3: {
      if (modeChanged && !mode.empty()) {
        if (const auto text = Yaesu3SendText(mode, freqMHz)) impl.WriteText(slot, *text);
      }
      if (freqChanged) {
        if (const auto text = yaesu::BuildYaesu3Frequency(freqMHz, yaesu::ParseDigitCount(row.digits))) {
          impl.WriteText(slot, *text);
        }
      }
      break;
    }
    default:
      break;
  }
}

int RigDialects::RxCount(int slot) const {
  return Impl::ValidSlot(slot) ? m_impl->slots[slot].rx.rxCount : 0;
}

void RigDialects::ResetReceive(int slot) {
  if (Impl::ValidSlot(slot)) m_impl->slots[slot].rx.rxCount = 0;
}

}  // namespace tavro
