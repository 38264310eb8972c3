#pragma once
// ICOM CI-V: frame builders, the byte-at-a-time receive state machine and the frequency text of
// a received frame. No I/O here; RigDialects moves the bytes.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocols/civ_constants.h"
#include "protocols/mode_table.h"

namespace tavro {

// Receive state of one port slot. The buffer and count are shared by every dialect; the two
// addresses and the to-rig flag belong to the CI-V state machine.
struct ReceiveState {
  std::array<std::uint8_t, civ::kBufferSize> rxBuffer{};
  int rxCount = 0;
  bool civToRig = false;
  std::uint8_t civRigAddress = 0;
  std::uint8_t civPcAddress = 0;
  // The ICOM rig's last mode byte (-1: none yet) and data flag as last reported or set, so a data
  // flag that arrives on its own can be joined to the mode it belongs to.
  int civModeCode = -1;
  bool civDataFlag = false;
};

// What one step of a receiver produced. `mode` may hold the empty name: a mode frame with an
// unknown code still replaces an earlier mode of the same call.
struct Decoded {
  std::optional<std::string> freq;
  std::optional<std::string> mode;
  // CI-V only: the mode byte of a frame that carried a mode, and the data flag of one that
  // carried that (a 26 report carries both, a 1A 06 answer only the flag).
  std::optional<std::uint8_t> modeCode;
  std::optional<bool> dataFlag;
};

namespace civ {

struct Addresses {
  std::uint8_t rig = 0;
  std::uint8_t pc = 0;
};

// An address edit as typed: base-16 conversion, truncated to the low byte.
std::uint8_t ParseAddress(std::string_view hexText);

// Mode frame: FE FE rig pc 06 code [filter] FD, or as the rig's own broadcast
// FE FE 00 rig 01 code [filter] FD.
std::vector<std::uint8_t> BuildModeFrame(const IcomModeCode& code, Addresses addresses, bool trxSend);

// Read request: FE FE rig pc command FD (03 frequency, 04 mode).
std::vector<std::uint8_t> BuildReadRequest(std::uint8_t command, Addresses addresses);

// The data flag alone: FE FE rig pc 1A 06 01 01 FD (on, FIL1) or 1A 06 00 00 (off). It has no
// broadcast form, so it always goes to the rig.
std::vector<std::uint8_t> BuildDataModeFrame(bool on, Addresses addresses);
// Mode, data flag and filter of the selected VFO in one: FE FE rig pc 26 00 mode data filter FD;
// the filter is the code's own, else FIL1.
std::vector<std::uint8_t> BuildVfoModeFrame(const IcomModeCode& code, bool data, Addresses addresses);
// Asks for the data flag (FE FE rig pc 1A 06 FD) or for the selected VFO's mode with it
// (FE FE rig pc 26 00 FD).
std::vector<std::uint8_t> BuildDataModeRequest(Addresses addresses);
std::vector<std::uint8_t> BuildVfoModeRequest(Addresses addresses);

// The ten-digit whole-hertz text of a frequency in MHz, or nothing when the frequency has no
// CI-V field (negative, 10 GHz and more, not a number).
std::optional<std::string> FrequencyDigits(double freqMHz);

// Frequency frame: FE FE rig pc 00 b1..b5 FD, or FE FE 00 rig 00 b1..b5 FD as a broadcast;
// nothing when the frequency has no CI-V field.
std::optional<std::vector<std::uint8_t>> BuildFrequencyFrame(double freqMHz, Addresses addresses,
                                                             bool trxSend);

// The trimmed MHz text of five BCD data bytes, least significant first.
std::string FrequencyTextFromBcd(const std::uint8_t* data);

// Whether every nibble of `count` bytes is a decimal digit. A frequency field that is not is no
// frequency: line noise or a frame of another dialect, never a value to relay.
bool IsBcd(const std::uint8_t* data, int count);

// Feeds one received byte to the state machine; `state.civRigAddress` and `civPcAddress` must
// have been set when the frame began. Returns what a frame completed by this byte carried.
Decoded ReceiveByte(ReceiveState& state, std::uint8_t byte);

// Checks and decodes a complete frame of `length` bytes (FE FE .. FD). `toRig`: another controller
// is talking to the rig; otherwise the rig is talking, and its answers count when they are
// addressed to `pcAddress`, the address this program uses.
Decoded DecodeFrame(const std::uint8_t* frame, int length, bool toRig, std::uint8_t pcAddress);

}  // namespace civ
}  // namespace tavro
