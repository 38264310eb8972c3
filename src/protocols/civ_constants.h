#pragma once
// CI-V framing bytes and the commands this program speaks.

#include <cstdint>

namespace tavro::civ {

inline constexpr std::uint8_t kPreamble = 0xFE;        // two of these open every frame
inline constexpr std::uint8_t kEndOfMessage = 0xFD;    // closes every frame
inline constexpr std::uint8_t kBroadcast = 0x00;       // receiver address meaning every device
inline constexpr std::uint8_t kCmdTransceiveFreq = 0x00;  // frequency report, also our set command
inline constexpr std::uint8_t kCmdTransceiveMode = 0x01;  // mode report, also our broadcast mode
inline constexpr std::uint8_t kCmdSetFreq = 0x05;      // another controller setting the rig
inline constexpr std::uint8_t kCmdSetMode = 0x06;      // set mode, ours and other controllers'
inline constexpr std::uint8_t kCmdReadFreq = 0x03;     // asks the rig for its frequency
inline constexpr std::uint8_t kCmdReadMode = 0x04;     // asks the rig for its mode

inline constexpr int kBufferSize = 256;      // receive buffer of one slot
inline constexpr int kDropLength = 255;      // a frame this long without FD is noise
inline constexpr int kFreqFrameLength = 11;  // FE FE to from cmd d1..d5 FD
inline constexpr int kMinFrameLength = 6;    // FE FE to from cmd FD
inline constexpr int kFreqDigits = 10;       // 1 Hz up to 1 GHz

}  // namespace tavro::civ
