#include "protocols/civ.h"

#include "protocols/number_text.h"

namespace tavro::civ {

std::uint8_t ParseAddress(std::string_view hexText) {
  return static_cast<std::uint8_t>(ParseLong(hexText, 16) & 0xFF);
}

namespace {

// As the rig's own broadcast the frame goes to every device and carries the rig as sender.
std::vector<std::uint8_t> FrameHead(Addresses addresses, bool trxSend, std::uint8_t addressedCommand,
                                    std::uint8_t broadcastCommand) {
  std::vector<std::uint8_t> frame;
  frame.reserve(kFreqFrameLength);
  frame.push_back(kPreamble);
  frame.push_back(kPreamble);
  frame.push_back(trxSend ? kBroadcast : addresses.rig);
  frame.push_back(trxSend ? addresses.rig : addresses.pc);
  frame.push_back(trxSend ? broadcastCommand : addressedCommand);
  return frame;
}

}  // namespace

std::vector<std::uint8_t> BuildModeFrame(const IcomModeCode& code, Addresses addresses, bool trxSend) {
  std::vector<std::uint8_t> frame = FrameHead(addresses, trxSend, kCmdSetMode, kCmdTransceiveMode);
  frame.push_back(code.mode);
  if (code.filter) frame.push_back(*code.filter);
  frame.push_back(kEndOfMessage);
  return frame;
}

std::vector<std::uint8_t> BuildReadRequest(std::uint8_t command, Addresses addresses) {
  return {kPreamble, kPreamble, addresses.rig, addresses.pc, command, kEndOfMessage};
}

std::vector<std::uint8_t> BuildDataModeFrame(bool on, Addresses addresses) {
  return {kPreamble, kPreamble, addresses.rig, addresses.pc, kCmdMisc, kSubDataMode,
          on ? kDataOn : kDataOff, on ? kFilter1 : kDataOff, kEndOfMessage};
}

std::vector<std::uint8_t> BuildVfoModeFrame(const IcomModeCode& code, bool data, Addresses addresses) {
  return {kPreamble, kPreamble, addresses.rig, addresses.pc, kCmdVfoMode, kSelectedVfo,
          code.mode, data ? kDataOn : kDataOff, code.filter.value_or(kFilter1), kEndOfMessage};
}

std::vector<std::uint8_t> BuildDataModeRequest(Addresses addresses) {
  return {kPreamble, kPreamble, addresses.rig, addresses.pc, kCmdMisc, kSubDataMode, kEndOfMessage};
}

std::vector<std::uint8_t> BuildVfoModeRequest(Addresses addresses) {
  return {kPreamble, kPreamble, addresses.rig, addresses.pc, kCmdVfoMode, kSelectedVfo, kEndOfMessage};
}

// Rounding to whole hertz takes a value that ends in exactly half a hertz (14.0740005) up or down
// depending on how its binary form falls; a hundredth of a hertz makes every such half go up.
constexpr double kHalfHertzUp = 0.01;

std::optional<std::string> FrequencyDigits(double freqMHz) {
  std::string digits = FormatFixed(freqMHz * 1000000.0 + kHalfHertzUp, 0);
  if (digits.size() > static_cast<std::size_t>(kFreqDigits)) return std::nullopt;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;  // a sign, "inf" or "nan"
  }
  digits.insert(0, static_cast<std::size_t>(kFreqDigits) - digits.size(), '0');
  return digits;
}

std::optional<std::vector<std::uint8_t>> BuildFrequencyFrame(double freqMHz, Addresses addresses,
                                                             bool trxSend) {
  const auto digits = FrequencyDigits(freqMHz);
  if (!digits) return std::nullopt;
  std::vector<std::uint8_t> frame = FrameHead(addresses, trxSend, kCmdTransceiveFreq, kCmdTransceiveFreq);
  // Two digits a byte from the right, the left one in the high nibble: least significant first.
  for (int i = kFreqDigits; i > 0; i -= 2) {
    const auto high = static_cast<std::uint8_t>((*digits)[static_cast<std::size_t>(i - 2)] & 0x0F);
    const auto low = static_cast<std::uint8_t>((*digits)[static_cast<std::size_t>(i - 1)] & 0x0F);
    frame.push_back(static_cast<std::uint8_t>(high << 4 | low));
  }
  frame.push_back(kEndOfMessage);
  return frame;
}

std::string FrequencyTextFromBcd(const std::uint8_t* data) {
  auto high = [&](int i) { return static_cast<char>('0' + (data[i] >> 4)); };
  auto low = [&](int i) { return static_cast<char>('0' + (data[i] & 0x0F)); };
  std::string text{high(4), low(4), high(3), low(3), '.', high(2), low(2), high(1), low(1), high(0), '0'};
  // At most three leading zeros give way, so 0.475000 keeps its zero before the point.
  for (std::size_t i = 0; i < 3 && text[i] == '0'; ++i) text[i] = ' ';
  return TrimText(text);
}

bool IsBcd(const std::uint8_t* data, int count) {
  for (int i = 0; i < count; ++i) {
    if ((data[i] >> 4) > 9 || (data[i] & 0x0F) > 9) return false;
  }
  return true;
}

namespace {

// Who sent a frame, as the receive state machine and the receiver address tell it.
enum class Sender { kController, kRigToAll, kRigToUs };

enum class Field { kFreq, kMode, kVfoFreq, kVfoMode, kDataMode };

// The frames that carry a value, and the lengths at which each is taken (0: no upper bound).
struct FrameRule {
  Sender sender;
  std::uint8_t command;
  int minLength;
  int maxLength;
  Field field;
};

constexpr FrameRule kFrameRules[] = {
    {Sender::kRigToAll, kCmdTransceiveFreq, kFreqFrameLength, kFreqFrameLength, Field::kFreq},
    {Sender::kRigToAll, kCmdTransceiveMode, 7, 8, Field::kMode},
    {Sender::kController, kCmdSetFreq, kFreqFrameLength, 0, Field::kFreq},
    {Sender::kController, kCmdSetMode, kMinFrameLength, 0, Field::kMode},
    {Sender::kRigToUs, kCmdReadFreq, kFreqFrameLength, kFreqFrameLength, Field::kFreq},
    {Sender::kRigToUs, kCmdReadMode, 7, 8, Field::kMode},
    {Sender::kController, kCmdVfoFreq, kVfoFreqFrameLength, kVfoFreqFrameLength, Field::kVfoFreq},
    {Sender::kRigToUs, kCmdVfoFreq, kVfoFreqFrameLength, kVfoFreqFrameLength, Field::kVfoFreq},
    // 26 vfo mode [data [filter]]
    {Sender::kController, kCmdVfoMode, 8, 10, Field::kVfoMode},
    {Sender::kRigToUs, kCmdVfoMode, 8, 10, Field::kVfoMode},
    // 1A 06 data [filter]: the rig's answer to us, or another controller setting it
    {Sender::kController, kCmdMisc, 8, 9, Field::kDataMode},
    {Sender::kRigToUs, kCmdMisc, 8, 9, Field::kDataMode},
};

}  // namespace

Decoded DecodeFrame(const std::uint8_t* frame, int length, bool toRig, std::uint8_t pcAddress) {
  // Checked first: a shorter frame has no command byte to look at.
  if (length < kMinFrameLength) return {};
  const std::uint8_t command = frame[4];
  const std::uint8_t receiver = frame[2];
  Decoded decoded;
  for (const FrameRule& rule : kFrameRules) {
    if (rule.command != command) continue;
    const bool senderMatches = rule.sender == Sender::kController ? toRig
                               : rule.sender == Sender::kRigToAll ? !toRig && receiver == kBroadcast
                                                                  : !toRig && receiver == pcAddress;
    if (!senderMatches) continue;
    if (length < rule.minLength || (rule.maxLength != 0 && length > rule.maxLength)) continue;
    switch (rule.field) {
      case Field::kFreq:
        if (!IsBcd(frame + 5, 5)) return {};
        decoded.freq = FrequencyTextFromBcd(frame + 5);
        break;
      case Field::kMode:
        decoded.mode = std::string(IcomReceiveName(frame[5]));
        decoded.modeCode = frame[5];
        break;
      case Field::kVfoFreq:
        // Only the VFO the rig transmits and receives on is the link's frequency.
        if (frame[5] == kSelectedVfo) {
          if (!IsBcd(frame + 6, 5)) return {};
          decoded.freq = FrequencyTextFromBcd(frame + 6);
        }
        break;
      case Field::kVfoMode:
        if (frame[5] == kSelectedVfo) {
          const bool data = length >= 9 && frame[7] != kDataOff;
          decoded.mode = std::string(IcomReceiveName(frame[6], data));
          decoded.modeCode = frame[6];
          if (length >= 9) decoded.dataFlag = data;
        }
        break;
      case Field::kDataMode:
        if (frame[5] == kSubDataMode) decoded.dataFlag = frame[6] != kDataOff;
        break;
    }
    return decoded;
  }
  return decoded;
}

Decoded ReceiveByte(ReceiveState& state, std::uint8_t byte) {
  const int n = state.rxCount;
  state.rxBuffer[static_cast<std::size_t>(n)] = byte;
  switch (n) {
    case 0:
    case 1:
      state.rxCount = byte == kPreamble ? n + 1 : 0;
      return {};
    case 2:
      if (byte == state.civRigAddress) state.civToRig = true;
      state.rxCount = 3;
      return {};
    case 3:
      if (state.civToRig && byte != state.civPcAddress) {
        state.rxCount = 4;  // another controller talking to the rig
      } else if (byte == state.civRigAddress) {
        state.civToRig = false;  // the rig talking
        state.rxCount = 4;
      } else {
        state.rxCount = 0;  // our own echo, or traffic between other devices
      }
      return {};
    default:
      break;
  }
  if (byte != kEndOfMessage) {
    state.rxCount = n + 1 >= kDropLength ? 0 : n + 1;
    return {};
  }
  state.rxCount = 0;
  return DecodeFrame(state.rxBuffer.data(), n + 1, state.civToRig, state.civPcAddress);
}

}  // namespace tavro::civ
