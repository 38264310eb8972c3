#pragma once
// YAESU command bytes, lengths and limits.

#include <array>
#include <chrono>
#include <cstdint>
#include <string_view>

namespace tavro::yaesu {

using Command = std::array<std::uint8_t, 5>;  // P1 P2 P3 P4 opcode

inline constexpr Command kYaesu1ReadRequest{0x00, 0x00, 0x00, 0x00, 0x03};   // read frequency and mode
inline constexpr Command kYaesu2StatusRequest{0x00, 0x00, 0x00, 0x02, 0x10}; // sixteen-byte status
inline constexpr std::string_view kYaesu1FreqOpcode = "01";      // set frequency, BCD high first
inline constexpr std::string_view kYaesu2FreqOpcode = "0a";      // set frequency, BCD low first
inline constexpr std::string_view kYaesu2ClarifierOpcode = "09"; // clarifier offset and switch
inline constexpr std::string_view kClarifierOffsetSelect = "FF"; // third byte: set the offset
inline constexpr std::string_view kClarifierTxOn = "81";         // third byte: clarifier on TX too
inline constexpr std::string_view kClarifierTxOff = "80";        // third byte: clarifier on RX only
inline constexpr std::string_view kClarifierPlus = "00";         // sign byte
inline constexpr std::string_view kClarifierMinus = "FF";        // sign byte

inline constexpr int kYaesu1ReplyLength = 5;     // BCD frequency, then the mode byte
inline constexpr int kYaesu2StatusLength = 16;   // status frame of the 1000MP family
inline constexpr int kYaesu3MessageLimit = 255;  // characters without ";" before giving up
inline constexpr int kStallLimit = 10;           // poll cycles a partial reply may stay unchanged
inline constexpr int kModePollEvery = 10;        // YAESU3 cycles between "MD0;" requests

inline constexpr int kYaesu3SendMaxDigits = 124;    // what the frequency command buffer holds
inline constexpr int kYaesu3AnswerMaxDigits = 252;  // what the "FA;" answer buffer holds

inline constexpr std::string_view kYaesu3AskFrequency = "FA;";
inline constexpr std::string_view kYaesu3AskMode = "MD0;";

inline constexpr std::chrono::milliseconds kCommandSettle{10};  // before a binary command, around "FA;"
inline constexpr std::chrono::milliseconds kStatusSettle{50};   // after the YAESU2 status request

inline constexpr double kYaesu2UnitHz = 0.625;  // frequency and clarifier step of the status frame

}  // namespace tavro::yaesu
