/*
 * Converts frequencies, modes and clarifier settings to and from the three YAESU dialects: packed
 * decimal digits for YAESU1, a binary status frame answered with digit commands for YAESU2, and
 * semicolon-ended text for YAESU3. The first two build their frequency commands from the same
 * eight digits of 10 Hz units, while the third counts whole hertz in a field of the row's width.
 * Values that do not fit give no command rather than a shortened one. Receive and stall state
 * belongs to the caller and is changed only by the reply taker and the stall counter.
 */
#include "protocols/yaesu.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

#include "protocols/mode_table.h"
#include "protocols/number_text.h"

namespace tavro::yaesu {
namespace {

// Gives a digit only for a nibble of 0 to 9, so received bytes must pass the BCD check before
// their text is used.
char HighDigit(std::uint8_t byte) { return static_cast<char>('0' + (byte >> 4)); }
char LowDigit(std::uint8_t byte) { return static_cast<char>('0' + (byte & 0x0F)); }

// "%0<width>d" of a non-negative value.
std::string ZeroPadded(int value, int width) {
  // Sixteen characters hold any 32-bit int with its sign, so the conversion cannot run out of
  // room. A value longer than the width is not cut; callers must check for that.
  char buffer[16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
  return text;
}

// Bytes the text does not supply stay zero, and bytes beyond the command's size are dropped.
Command ToCommand(std::string_view hexText) {
  const auto bytes = HexPairsToBytes(hexText);
  Command command{};
  for (std::size_t i = 0; i < command.size() && i < bytes.size(); ++i) command[i] = bytes[i];
  return command;
}

bool IsLetter(char c, char upper) { return c == upper || c == static_cast<char>(upper - 'A' + 'a'); }

// The hertz count a YAESU3 field carries, or nothing when it does not fit.
std::optional<std::string> Yaesu3Field(double hz, int digits, int maxDigits) {
  if (digits < 1 || digits > maxDigits) return std::nullopt;
  // The conversion to a 32-bit integer has no result beyond its range.
  if (!(hz >= 0.0 && hz < 2147483648.0)) return std::nullopt;
  std::string text = ZeroPadded(static_cast<int>(hz), digits);
  // Padding never shortens, so a longer text means the field is too narrow: 430000000 Hz in 8
  // digits is refused, not sent with a digit missing.
  if (static_cast<int>(text.size()) > digits) return std::nullopt;
  return "FA" + text + ";";
}

}  // namespace

std::string MHzText(double freqMHz) { return TrimText(FormatFixed(freqMHz, 5) + "0"); }

// The small addition keeps a product that lands just under a whole unit from being cut to the unit
// below. 14.074 MHz becomes "01407400"; 1000 MHz and above would need a ninth digit, and NaN fails
// the range test too.
std::optional<std::string> TenHzDigits(double freqMHz) {
  const double units = freqMHz * 100000.0 + 0.0001;
  if (!(units >= 0.0 && units < 100000000.0)) return std::nullopt;
  return ZeroPadded(static_cast<int>(units), 8);
}

// --- YAESU1 ---

Decoded DecodeYaesu1Reply(const std::uint8_t* reply) {
  // Needs five readable bytes: four of packed digits, then the mode in the low nibble of the
  // fifth. Bytes 01 40 74 00 spell "014.074000", which ends as "14.074000".
  const auto name = Yaesu1ReceiveName(reply[4] & 0x0F);
  if (!name || !civ::IsBcd(reply, 4)) return {};
  std::string text{HighDigit(reply[0]), LowDigit(reply[0]), HighDigit(reply[1]), '.',
                   LowDigit(reply[1]),  HighDigit(reply[2]), LowDigit(reply[2]), HighDigit(reply[3]),
                   LowDigit(reply[3]),  '0'};
  // At most two leading zeros go, so the digit before the point stays and an all-zero reply still
  // matches the comparison below.
  if (text[0] == '0') {
    text[0] = ' ';
    if (text[1] == '0') text[1] = ' ';
  }
  text = TrimText(text);
  // Our own read request echoed on the line reads as all zeros.
  if (text == "0.000000") return {};
  Decoded decoded;
  decoded.freq = std::move(text);
  decoded.mode = std::string(*name);
  return decoded;
}

Decoded TakeYaesu1Reply(ReceiveState& state) {
  if (state.rxCount < kYaesu1ReplyLength) return {};
  const bool complete = state.rxCount == kYaesu1ReplyLength;
  // Cleared for an overlong reply as well: its bytes are discarded whole, so the next reply starts
  // at the front of the buffer. A short one keeps its count and waits for more.
  state.rxCount = 0;
  if (!complete) return {};
  return DecodeYaesu1Reply(state.rxBuffer.data());
}

std::optional<Command> BuildYaesu1Frequency(double freqMHz) {
  const auto digits = TenHzDigits(freqMHz);
  if (!digits) return std::nullopt;
  return ToCommand(*digits + std::string(kYaesu1FreqOpcode));
}

// Returns true once a partial frame has kept the same length for more than kStallLimit repeat
// calls; a change of length starts the count again. Only the stall state is reset here, so
// dropping the partial bytes is left to the caller.
bool CountStall(StallState& stall, int rxCount) {
  if (rxCount != stall.stallLength) {
    stall.stallCount = 0;
    stall.stallLength = rxCount;
    return false;
  }
  if (++stall.stallCount > kStallLimit) {
    stall = StallState{};
    return true;
  }
  return false;
}

// --- YAESU2 ---

Yaesu2Status DecodeYaesu2Status(const std::uint8_t* status) {
  // The frequency is a big-endian count in bytes 1 to 4, and the frame must be readable up to byte
  // 9.
  const std::uint32_t units = static_cast<std::uint32_t>(status[1]) << 24 |
                              static_cast<std::uint32_t>(status[2]) << 16 |
                              static_cast<std::uint32_t>(status[3]) << 8 | status[4];
  // Taken as signed 16-bit, so FF FF means one unit below zero. The clarifier is reported
  // separately and is not added to the frequency.
  const auto clarifierUnits = static_cast<std::int16_t>(static_cast<std::uint16_t>(status[5] << 8 | status[6]));
  Yaesu2Status decoded;
  decoded.freq = MHzText(units * kYaesu2UnitHz / 1000000.0);
  decoded.clarifierTx = status[9] & 1;
  decoded.clarifierHz = clarifierUnits * kYaesu2UnitHz;
  decoded.mode = std::string(Yaesu2ReceiveName(status[7], (status[8] & 0x80) != 0));
  return decoded;
}

std::optional<Command> BuildYaesu2Frequency(double freqMHz) {
  const auto digits = TenHzDigits(freqMHz);
  if (!digits) return std::nullopt;
  const std::string& d = *digits;
  // The digit pairs go out lowest first: "01407400" is sent as 00 74 40 01.
  return ToCommand(d.substr(6, 2) + d.substr(4, 2) + d.substr(2, 2) + d.substr(0, 2) +
                   std::string(kYaesu2FreqOpcode));
}

std::array<Command, 2> BuildYaesu2Clarifier(double clarifierHz, std::uint8_t clarifierTx) {
  // The status frame holds at most +-20480 Hz, so the hundreds of 10 Hz units stay two digits.
  const int tens = static_cast<int>((std::fabs(clarifierHz) + 0.0001) / 10.0);
  // An offset under 10 Hz rounds to zero tens and takes the plus sign, so a negative zero is never
  // sent.
  const int signedTens = clarifierHz < 0 ? -tens : tens;
  // The lower two digits come first: -1250 Hz is 125 tens, sent as 25 01 with the minus sign.
  const std::string size = ZeroPadded(tens % 100, 2) + ZeroPadded(tens / 100, 2);
  const std::string sign(signedTens >= 0 ? kClarifierPlus : kClarifierMinus);
  const std::string opcode(kYaesu2ClarifierOpcode);
  return {ToCommand(size + sign + std::string(kClarifierOffsetSelect) + opcode),
          ToCommand(size + sign + std::string(clarifierTx == 1 ? kClarifierTxOn : kClarifierTxOff) + opcode)};
}

// --- YAESU3 ---

int ParseDigitCount(std::string_view text) {
  const long value = ParseLong(text, 10);
  // Where long is wider than int, a huge typed number is clamped instead of wrapping round to a
  // plausible digit count.
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

Yaesu3Message ClassifyYaesu3(std::string_view message, int digits) {
  // The length includes the closing semicolon, so "FA;" counts 3 and a 9-digit frequency message
  // counts 12.
  const auto length = static_cast<long>(message.size());
  if (length >= 2 && IsLetter(message[0], 'F') && IsLetter(message[1], 'A')) {
    if (length == 3) return {Yaesu3Message::kAskFrequency, {}};
    // A rig sends digits only. Anything else (a sign, an exponent, blanks, "inf", "nan") would
    // still read as some number and go out to the other rigs as a frequency nobody sent.
    const std::string_view field = message.substr(2, message.size() - 3);
    if (!std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; })) return {};
    // Another digit count than the row's is dropped, but the operator should learn why.
    if (length - 3 != digits) return {Yaesu3Message::kOtherDigits, {}, static_cast<int>(field.size())};
    const double hz = ParseDecimal(field);
    return {Yaesu3Message::kFrequency, MHzText(hz / 1000000.0)};
  }
  if (length >= 3 && IsLetter(message[0], 'M') && IsLetter(message[1], 'D') && message[2] == '0') {
    // With the semicolon, five characters carry a mode code in the fourth place, while four are
    // the bare question "MD0;".
    if (length == 5) return {Yaesu3Message::kMode, std::string(Yaesu3ReceiveName(message[3]))};
    if (length == 4) return {Yaesu3Message::kAskMode, {}};
    return {};
  }
  return {};
}

std::optional<std::string> BuildYaesu3Frequency(double freqMHz, int digits) {
  // The added fraction of a hertz guards against the cut to a whole number: 14.074 MHz in 9 digits
  // gives "FA014074000;".
  return Yaesu3Field(freqMHz * 1000000.0 + 0.001, digits, kYaesu3SendMaxDigits);
}

std::optional<std::string> BuildYaesu3FrequencyAnswer(double panelMHz, int digits) {
  return Yaesu3Field(panelMHz * 1000000.0 + 0.01, digits, kYaesu3AnswerMaxDigits);
}

}  // namespace tavro::yaesu
