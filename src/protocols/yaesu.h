#pragma once
// YAESU binary (YAESU1, YAESU2) and ASCII (YAESU3) commands and replies. No I/O here; RigDialects
// moves the bytes, purges and waits.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "protocols/civ.h"
#include "protocols/yaesu_constants.h"

namespace tavro::yaesu {

// "%.5f0" of a value in MHz, trimmed: six decimals, the last always 0.
std::string MHzText(double freqMHz);

// "%08d" of the frequency in 10 Hz units, or nothing when it does not fit eight digits
// (negative, 1000 MHz and more, not a number).
std::optional<std::string> TenHzDigits(double freqMHz);

// --- YAESU1 ---

// Applies the reply-length rules to what the slot holds: under five bytes it waits, over five
// it discards, five are decoded. The count is reset whenever the bytes are used up.
Decoded TakeYaesu1Reply(ReceiveState& state);
// Decodes one five-byte reply; empty when the reply is ignored.
Decoded DecodeYaesu1Reply(const std::uint8_t* reply);
std::optional<Command> BuildYaesu1Frequency(double freqMHz);

// Poll cycles in a row in which a partial reply kept its length.
struct StallState {
  int stallCount = 0;
  int stallLength = 0;
};
// Counts one poll cycle with `rxCount` > 0 bytes pending; true when the partial reply is to be
// given up.
bool CountStall(StallState& stall, int rxCount);

// --- YAESU2 ---

struct Yaesu2Status {
  std::string freq;
  std::string mode;
  double clarifierHz = 0.0;
  std::uint8_t clarifierTx = 0;
};
Yaesu2Status DecodeYaesu2Status(const std::uint8_t* status);
std::optional<Command> BuildYaesu2Frequency(double freqMHz);
// The clarifier offset command followed by the clarifier switch command.
std::array<Command, 2> BuildYaesu2Clarifier(double clarifierHz, std::uint8_t clarifierTx);

// --- YAESU3 ---

// The digit count edit as typed, read like strtol.
int ParseDigitCount(std::string_view text);

struct Yaesu3Message {
  enum Kind { kDrop, kFrequency, kMode, kAskFrequency, kAskMode, kOtherDigits };
  Kind kind = kDrop;
  std::string value;  // the frequency text or the mode name
  int fieldDigits = 0;  // kOtherDigits: the digits the rig sent, dropped as the rule says
};
// Classifies one complete message, ";" included.
Yaesu3Message ClassifyYaesu3(std::string_view message, int digits);

// "FA" + the frequency in hertz zero-padded to `digits` + ";". Nothing when the digit count is
// under 1 or over the buffer's room, or the frequency is negative, beyond 32 bits or wider than
// the digit count.
std::optional<std::string> BuildYaesu3Frequency(double freqMHz, int digits);
std::optional<std::string> BuildYaesu3FrequencyAnswer(double panelMHz, int digits);

}  // namespace tavro::yaesu
