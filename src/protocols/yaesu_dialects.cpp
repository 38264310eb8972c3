// The three YAESU dialects. All are polled: at the end of every receive call on the read rig the
// dialect sends the request whose reply the next calls decode.

#include <array>
#include <optional>

#include "protocols/kind_dialects.h"
#include "protocols/mode_table.h"
#include "protocols/number_text.h"
#include "protocols/rig_dialects.h"
#include "protocols/yaesu.h"

namespace tavro {
namespace {

// A partial reply that does not grow is given up; the stall count is the dialect's, for all slots.
struct StallingState : DialectState {
  yaesu::StallState stall;
};

// The binary dialects share their frequency field (eight digits of 10 Hz) and send the mode they
// are handed with every change, each from its own mode table.
template <typename State>
class BinaryYaesu : public StatefulDialect<State> {
 public:
  SendSkip FrequencySkip(const RigRow&, double dialMHz) const final {
    return FieldSkip(yaesu::TenHzDigits(dialMHz).has_value(), dialMHz);
  }
  bool HasModeCode(std::string_view mode, double dialMHz) const final {
    return ModeCommand(mode, dialMHz).has_value();
  }
  bool SendsModeWithEveryChange() const final { return true; }
  ModeChoice ChooseMode(const RigRow&, std::string_view mode, double) const final { return Choice(mode); }

 protected:
  // The name itself or its near form, from the dialect's tables.
  virtual ModeChoice Choice(std::string_view mode) const = 0;
  virtual std::optional<yaesu::Command> CodeOf(std::string_view name, double dialMHz) const = 0;
  std::optional<yaesu::Command> ModeCommand(std::string_view mode, double dialMHz) const {
    const ModeChoice choice = Choice(mode);
    if (choice.sent.empty()) return std::nullopt;
    return CodeOf(choice.sent, dialMHz);
  }

  // The coroutines here are members: clang 14 cannot build a free or static coroutine under the
  // function sanitizer, which the fuzzers use.

  // Binary YAESU rigs need a clean receive side and a moment before each command.
  Task WriteCommand(DialectLine& line, yaesu::Command command) const {
    line.ports.PurgeReceive(line.slot);
    co_await Pause(line.pacer, yaesu::kCommandSettle);
    line.Write(command);
  }
  Task SendMode(DialectLine& line, const SendOrder& order) const {
    if (order.mode.empty()) co_return;
    if (const auto command = ModeCommand(order.mode, order.dialMHz)) co_await WriteCommand(line, *command);
  }
};

class Yaesu1 final : public BinaryYaesu<StallingState> {
 public:
  bool Receive(DialectLine& line, std::string& freq, std::string& mode) const override {
    ReceiveState& rx = line.rx;
    bool ok = true;
    while (line.BytesWaiting() && rx.rxCount < civ::kBufferSize) {
      if (!line.ReadInto()) {
        ok = false;
        break;
      }
    }
    ApplyDecoded(yaesu::TakeYaesu1Reply(rx), freq, mode);
    return ok;
  }

  Task Poll(DialectLine& line) const override {
    if (line.env.ScanRunning()) co_return;
    ReceiveState& rx = line.rx;
    yaesu::StallState& stall = StateOf(line).stall;
    if (rx.rxCount == 0) {
      stall = {};
      line.Write(yaesu::kYaesu1ReadRequest);
      line.Asked();
    } else if (yaesu::CountStall(stall, rx.rxCount)) {
      rx.rxCount = 0;  // given up; the next cycle asks again
    }
  }

  Task Send(DialectLine& line, const SendOrder& order) const override {
    co_await SendMode(line, order);
    if (order.freqChanged) {
      if (const auto command = yaesu::BuildYaesu1Frequency(order.dialMHz)) co_await WriteCommand(line, *command);
    }
  }

 protected:
  ModeChoice Choice(std::string_view mode) const override { return Yaesu1ModeChoice(mode); }
  std::optional<yaesu::Command> CodeOf(std::string_view name, double dialMHz) const override {
    return Yaesu1SendCommand(name, dialMHz);
  }
};

struct Yaesu2State : StallingState {
  struct Clarifier {
    double hz = 0.0;      // from the last status frame
    std::uint8_t tx = 0;  // bit 0 of byte 9 of that frame
  };
  std::array<Clarifier, kSlotCount> clarifiers{};
};

class Yaesu2 final : public BinaryYaesu<Yaesu2State> {
 public:
  bool Receive(DialectLine& line, std::string& freq, std::string& mode) const override {
    ReceiveState& rx = line.rx;
    while (rx.rxCount < yaesu::kYaesu2StatusLength && line.BytesWaiting()) {
      if (!line.ReadInto()) return false;
    }
    if (rx.rxCount < yaesu::kYaesu2StatusLength) return true;
    const yaesu::Yaesu2Status status = yaesu::DecodeYaesu2Status(rx.rxBuffer.data());
    freq = status.freq;
    mode = status.mode;
    StateOf(line).clarifiers[static_cast<std::size_t>(line.slot)] = {status.clarifierHz, status.clarifierTx};
    rx.rxCount = 0;
    // The frame is the first sixteen bytes after the purge; anything after it is stale.
    return line.DiscardWaiting();
  }

  Task Poll(DialectLine& line) const override {
    ReceiveState& rx = line.rx;
    yaesu::StallState& stall = StateOf(line).stall;
    if (rx.rxCount == 0) {
      stall = {};
      if (!line.IsOpen()) co_return;
      line.ports.PurgeReceive(line.slot);
      line.Write(yaesu::kYaesu2StatusRequest);
      line.Asked();
      co_await Pause(line.pacer, yaesu::kStatusSettle);
    } else if (yaesu::CountStall(stall, rx.rxCount)) {
      // A frame that stays short would otherwise stop every further status request.
      rx.rxCount = 0;
    }
  }

  Task Send(DialectLine& line, const SendOrder& order) const override {
    co_await SendMode(line, order);
    // Picks up a waiting status frame first, so the clarifier below is the rig's current one.
    std::string scratchFreq;
    std::string scratchMode;
    co_await line.link.ReceivePort(line.slot, scratchFreq, scratchMode);
    if (order.freqChanged) {
      if (const auto command = yaesu::BuildYaesu2Frequency(order.dialMHz)) co_await WriteCommand(line, *command);
    }
    if (line.Row().read && order.freqChanged) {
      const Yaesu2State::Clarifier clarifier = StateOf(line).clarifiers[static_cast<std::size_t>(line.slot)];
      for (const auto& command : yaesu::BuildYaesu2Clarifier(clarifier.hz, clarifier.tx)) {
        co_await WriteCommand(line, command);
      }
    }
  }

 protected:
  ModeChoice Choice(std::string_view mode) const override { return Yaesu2ModeChoice(mode); }
  std::optional<yaesu::Command> CodeOf(std::string_view name, double dialMHz) const override {
    return Yaesu2SendCommand(name, dialMHz);
  }
};

struct Yaesu3State : DialectState {
  int modePollCount = 0;  // poll cycles since the last "MD0;"
};

class Yaesu3 final : public StatefulDialect<Yaesu3State> {
 public:
  bool Receive(DialectLine& line, std::string& freq, std::string& mode) const override {
    ReceiveState& rx = line.rx;
    if (!line.ReadInto()) return false;
    if (rx.rxBuffer[static_cast<std::size_t>(rx.rxCount - 1)] == ';') {
      const std::string_view message(reinterpret_cast<const char*>(rx.rxBuffer.data()),
                                     static_cast<std::size_t>(rx.rxCount));
      Handle(line, message, freq, mode);
      rx.rxCount = 0;
      return true;
    }
    if (rx.rxCount >= yaesu::kYaesu3MessageLimit) {
      rx.rxCount = 0;
      return line.DiscardWaiting();
    }
    return true;
  }

  Task Poll(DialectLine& line) const override {
    if (line.env.TuneDirection() != 0) co_return;
    if (line.IsOpen()) {
      co_await Pause(line.pacer, yaesu::kCommandSettle);
      line.WriteText(yaesu::kYaesu3AskFrequency);
      line.Asked();
      co_await Pause(line.pacer, yaesu::kCommandSettle);
    }
    int& count = StateOf(line).modePollCount;
    if (count >= yaesu::kModePollEvery) {
      count = 0;
      if (line.IsOpen()) {
        line.WriteText(yaesu::kYaesu3AskMode);
        line.Asked();
      }
    }
    ++count;
  }

  Task Send(DialectLine& line, const SendOrder& order) const override {
    if (order.modeChanged && !order.mode.empty()) {
      if (const auto text = ModeText(order.mode, order.dialMHz)) line.WriteText(*text);
    }
    if (order.freqChanged) {
      if (const auto text = yaesu::BuildYaesu3Frequency(order.dialMHz, yaesu::ParseDigitCount(line.Row().digits))) {
        line.WriteText(*text);
      }
    }
    co_return;
  }

  SendSkip FrequencySkip(const RigRow& row, double dialMHz) const override {
    const int digits = yaesu::ParseDigitCount(row.digits);
    if (yaesu::BuildYaesu3Frequency(dialMHz, digits).has_value()) return SendSkip::kNone;
    // The count itself is at fault, whatever the frequency.
    if (digits < 1 || digits > yaesu::kYaesu3SendMaxDigits) return SendSkip::kBadDigitCount;
    if (dialMHz < 0.0) return SendSkip::kNegative;
    // Wider than the digit count, unless it is beyond what any YAESU3 field holds.
    const std::string hertz = FormatFixed(dialMHz * 1000000.0, 0);
    if (hertz.size() > static_cast<std::size_t>(digits) &&
        yaesu::BuildYaesu3Frequency(dialMHz, static_cast<int>(hertz.size())).has_value())
      return SendSkip::kTooManyDigits;
    return SendSkip::kOutOfRange;
  }
  bool HasModeCode(std::string_view mode, double dialMHz) const override {
    return ModeText(mode, dialMHz).has_value();
  }
  ModeChoice ChooseMode(const RigRow&, std::string_view mode, double) const override {
    return Yaesu3ModeChoice(mode);
  }

 private:
  static std::optional<std::string_view> ModeText(std::string_view mode, double dialMHz) {
    const ModeChoice choice = Yaesu3ModeChoice(mode);
    if (choice.sent.empty()) return std::nullopt;
    return Yaesu3SendText(choice.sent, dialMHz);
  }
  static void Handle(DialectLine& line, std::string_view text, std::string& freq, std::string& mode) {
    const int digits = yaesu::ParseDigitCount(line.Row().digits);
    const yaesu::Yaesu3Message message = yaesu::ClassifyYaesu3(text, digits);
    const IRigEnvironment& env = line.env;
    switch (message.kind) {
      case yaesu::Yaesu3Message::kFrequency:
        freq = message.value;
        line.findings.otherDigits = 0;
        break;
      case yaesu::Yaesu3Message::kOtherDigits:
        line.findings.otherDigits = message.fieldDigits;
        break;
      case yaesu::Yaesu3Message::kMode:
        mode = message.value;
        break;
      case yaesu::Yaesu3Message::kAskFrequency: {
        const auto answer = yaesu::BuildYaesu3FrequencyAnswer(ParseDecimal(env.PanelDisplayText()), digits);
        if (answer) line.WriteText(*answer);
        break;
      }
      case yaesu::Yaesu3Message::kAskMode:
        line.WriteText(Yaesu3ModeAnswer(env.PanelLastMode(), ParseDecimal(env.PanelDisplayText())));
        break;
      case yaesu::Yaesu3Message::kDrop:
        break;
    }
  }
};

}  // namespace

const IRigDialect& Yaesu1Dialect() {
  static const Yaesu1 dialect;
  return dialect;
}

const IRigDialect& Yaesu2Dialect() {
  static const Yaesu2 dialect;
  return dialect;
}

const IRigDialect& Yaesu3Dialect() {
  static const Yaesu3 dialect;
  return dialect;
}

}  // namespace tavro
