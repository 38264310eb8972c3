#pragma once
// CI-V framing bytes and the commands this program speaks.

#include <chrono>
#include <cstdint>

namespace tavro::civ {

inline constexpr std::uint8_t kPreamble = 0xFE;        // two of these open every frame
inline constexpr std::uint8_t kEndOfMessage = 0xFD;    // closes every frame
inline constexpr std::uint8_t kBroadcast = 0x00;       // receiver address meaning every device
inline constexpr std::uint8_t kCmdTransceiveFreq = 0x00;  // frequency report, also our set command
inline constexpr std::uint8_t kCmdTransceiveMode = 0x01;  // mode report, also our broadcast mode
inline constexpr std::uint8_t kCmdSetFreq = 0x05;      // another controller setting the rig
inline constexpr std::uint8_t kCmdSetMode = 0x06;      // set mode, ours and other controllers'
inline constexpr std::uint8_t kCmdReadFreq = 0x03;     // read frequency; the rig answers with the same
inline constexpr std::uint8_t kCmdReadMode = 0x04;     // read mode; the rig answers with the same
inline constexpr std::uint8_t kCmdVfoFreq = 0x25;      // frequency of a VFO named by the first data byte
inline constexpr std::uint8_t kCmdVfoMode = 0x26;      // mode, data mode and filter of a named VFO
inline constexpr std::uint8_t kSelectedVfo = 0x00;     // first data byte of 25/26: the selected VFO
inline constexpr std::uint8_t kCmdMisc = 0x1A;         // settings group; its sub-command follows
inline constexpr std::uint8_t kSubDataMode = 0x06;     // 1A 06: the data flag and its filter
inline constexpr std::uint8_t kDataOff = 0x00;         // 1A 06 / 26 data byte: data off
inline constexpr std::uint8_t kDataOn = 0x01;          // data on (D1 on rigs that have D1..D3)
inline constexpr std::uint8_t kFilter1 = 0x01;         // FIL1, what a data mode is set with

inline constexpr int kBufferSize = 256;      // receive buffer of one slot
inline constexpr int kDropLength = 255;      // a frame this long without FD is noise
inline constexpr int kFreqFrameLength = 11;  // FE FE to from cmd d1..d5 FD
inline constexpr int kMinFrameLength = 6;    // FE FE to from cmd FD
inline constexpr int kFreqDigits = 10;       // 1 Hz up to 1 GHz
inline constexpr int kVfoFreqFrameLength = 12;  // FE FE to from 25 vfo d1..d5 FD

// Between the two read requests at port open: the answer to the first (echo and reply, 17 bytes)
// is on the line before the second goes out, even at 4800 bit/s.
inline constexpr std::chrono::milliseconds kAskSettle{50};

}  // namespace tavro::civ
