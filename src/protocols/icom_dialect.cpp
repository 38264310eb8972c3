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

class Icom final : public IRigDialect {
 public:
  bool Receive(DialectLine& line, std::string& freq, std::string& mode) const override {
    const ByteRead read = line.Read();
    if (!read.HasByte()) return false;
    ApplyDecoded(civ::ReceiveByte(line.rx, read.byte), freq, mode);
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
      if (const auto code = IcomSendCode(order.mode, order.dialMHz)) {
        line.Write(civ::BuildModeFrame(*code, addresses, row.trxSend));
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
    return IcomSendCode(mode, dialMHz).has_value();
  }
};

}  // namespace

const IRigDialect& IcomDialect() {
  static const Icom dialect;
  return dialect;
}

}  // namespace tavro
