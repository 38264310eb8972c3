// The ICOM CI-V dialect: the rig's transceive reports are only listened to; it is asked for its
// state once, when its port opens.

#include "protocols/civ.h"
#include "protocols/kind_dialects.h"
#include "protocols/mode_table.h"

namespace tavro {
namespace {

civ::Addresses AddressesOf(const RigRow& row) {
  return {civ::ParseAddress(row.rigId), civ::ParseAddress(row.pcId)};
}

bool HasDataModes(const RigRow& row) { return row.dataMode == kIcomData1A06 || row.dataMode == kIcomData26; }

// A rig with data modes reports a mode change with the base mode alone (01, or 04 when asked);
// whether data is on must be asked. Until the answer comes the flag last known stands, so a rig
// that stays in USB-D is not shown as USB in between.
void JoinDataFlag(DialectLine& line, const Decoded& decoded, std::string& mode) {
  ReceiveState& rx = line.rx;
  const RigRow& row = line.Row();
  if (decoded.modeCode) rx.civModeCode = *decoded.modeCode;
  if (decoded.dataFlag) rx.civDataFlag = *decoded.dataFlag;
  if (!HasDataModes(row) || rx.civModeCode < 0) return;
  const auto code = static_cast<std::uint8_t>(rx.civModeCode);
  if (decoded.modeCode && !decoded.dataFlag && IcomReceiveName(code, true) != IcomReceiveName(code, false)) {
    const civ::Addresses addresses = AddressesOf(row);
    line.Write(row.dataMode == kIcomData26 ? civ::BuildVfoModeRequest(addresses) : civ::BuildDataModeRequest(addresses));
  }
  if (decoded.modeCode || decoded.dataFlag) mode = std::string(IcomReceiveName(code, rx.civDataFlag));
}

class Icom final : public IRigDialect {
 public:
  bool Receive(DialectLine& line, std::string& freq, std::string& mode) const override {
    const ByteRead read = line.Read();
    if (!read.HasByte()) return false;
    const Decoded decoded = civ::ReceiveByte(line.rx, read.byte);
    ApplyDecoded(decoded, freq, mode);
    JoinDataFlag(line, decoded, mode);
    return true;
  }

  Task AskState(DialectLine& line) const override {
    const civ::Addresses addresses = AddressesOf(line.Row());
    line.Write(civ::BuildReadRequest(civ::kCmdReadFreq, addresses));
    // The line is shared: the rig's answer to the first request goes out before the second.
    co_await Pause(line.pacer, civ::kAskSettle);
    line.Write(civ::BuildReadRequest(civ::kCmdReadMode, addresses));
  }

  Task Send(DialectLine& line, const SendOrder& order) const override {
    const RigRow& row = line.Row();
    const civ::Addresses addresses = AddressesOf(row);
    if (order.modeChanged && !order.mode.empty()) {
      if (const auto form = IcomSendFormFor(order.mode, order.dialMHz, HasDataModes(row))) {
        // The plain mode frame first, so every device on the line (and a broadcast's listeners)
        // sees the mode; the data flag, which has no broadcast form, then goes to the rig.
        line.Write(civ::BuildModeFrame(form->code, addresses, row.trxSend));
        if (form->data) {
          line.Write(row.dataMode == kIcomData26 ? civ::BuildVfoModeFrame(form->code, *form->data, addresses)
                                                 : civ::BuildDataModeFrame(*form->data, addresses));
          line.rx.civDataFlag = *form->data;
        }
        line.rx.civModeCode = form->code.mode;
      }
    }
    if (order.freqChanged) {
      if (const auto frame = civ::BuildFrequencyFrame(order.dialMHz, addresses, row.trxSend)) line.Write(*frame);
    }
    co_return;
  }

  SendSkip FrequencySkip(const RigRow&, double dialMHz) const override {
    return FieldSkip(civ::FrequencyDigits(dialMHz).has_value(), dialMHz);
  }
  bool HasModeCode(std::string_view mode, double dialMHz) const override {
    return IcomSendFormFor(mode, dialMHz, false).has_value();
  }
  ModeChoice ChooseMode(const RigRow& row, std::string_view mode, double) const override {
    return IcomModeChoice(mode, HasDataModes(row));
  }
};

}  // namespace

const IRigDialect& IcomDialect() {
  static const Icom dialect;
  return dialect;
}

}  // namespace tavro
