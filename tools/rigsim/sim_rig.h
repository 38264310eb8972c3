#pragma once
// The radio itself, without a line: bytes from the controller go in, the radio's answers and its
// own reports come out of an outbox. Kept free of I/O so the pty wrapper, the thread wrapper and
// the program share one behaviour.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rigsim/sim_tables.h"

namespace tavro::rigsim {

using SimClock = std::chrono::steady_clock;

struct RigSimConfig {
  RigKind kind = RigKind::kIcom;
  std::uint8_t civAddress = 0x6E;    // the radio's own CI-V address
  int yaesu3Digits = 9;              // digits of the "FA" field, 1..18
  std::int64_t freqHz = 14'074'000;  // dial at power-on
  std::string mode = "USB";          // a name the radio of this kind knows
  // ICOM radios confirm addressed set commands with FB (and refuse with FA), as real ones do.
  bool icomAcknowledge = true;
  // An ICOM radio of the IC-7300 family: a data flag beside SSB, AM and FM ("USB-D"), set and
  // read with 1A 06 and, with the mode, with 26 00. Without it both commands are refused.
  bool icomDataModes = false;
  // A Kenwood radio that takes "AI2;" reports its changes by itself; without, it refuses "AI".
  bool kenwoodAutoInfo = true;
  // The symbolic link the terminal is handed out through, in a folder of the caller's own. The
  // terminal's own number is the system's to reuse once it is freed, so whoever names the
  // terminal names this link; the line wrappers refuse to start without one.
  std::string linkPath;
};

// One command as the radio understood it. `text` forms: "set-freq 14074000", "set-mode USB",
// "set-mode USB filter 2", "set-mode USB-D filter 1" (26), "set-data on", "set-data off",
// "read-data", "read-vfo-mode", "read-status", "read-freq", "read-mode", "clarifier-offset -1230",
// "clarifier-tx on", "auto-info 2", "read-id", "set-data 1" (Kenwood), and for what the radio did not
// take: "ignored to=.. from=.. cmd=..",
// "bad-freq", "bad-mode ..", "bad-frame", "unknown ..", "noise".
struct ReceivedCommand {
  std::string text;
  std::vector<std::uint8_t> raw;
  SimClock::time_point at{};
};

// "rx <text> [<bytes>]"; bytes in hex for the binary dialects, as text for the ASCII one.
std::string FormatReceivedLine(const ReceivedCommand& command, RigKind kind);

// Parses "6E", "0x6E"; nullopt unless it is one byte of hex.
std::optional<std::uint8_t> ParseCivAddress(std::string_view text);

// Largest frequency the radio's fields can carry.
std::int64_t MaxFrequencyHz(RigKind kind, int yaesu3Digits);

// Returns an empty text when the configuration is sound, else what is wrong with it.
std::string CheckConfig(const RigSimConfig& config);

class SimRig {
 public:
  // A partial binary command older than this is dropped when new bytes arrive, so one lost byte
  // does not shift every later command (the radios' own inter-byte time-out does the same).
  static constexpr std::chrono::milliseconds kPartialCommandTimeout{500};

  // Throws std::invalid_argument when CheckConfig finds a fault.
  explicit SimRig(RigSimConfig config);

  void Receive(std::span<const std::uint8_t> bytes, SimClock::time_point now);

  // The radio's own dial and mode knob. ICOM radios report a change at once; the others wait to be
  // asked. False (and nothing changes) when the radio cannot show the value.
  bool SetFrequency(std::int64_t freqHz);
  bool SetMode(std::string_view name, std::optional<std::uint8_t> filter = std::nullopt);
  void SetClarifier(int clarifierHz, bool transmitToo);

  std::vector<std::uint8_t> TakeOutput();
  std::vector<ReceivedCommand> TakeReceived();
  bool HasPartialCommand() const { return !m_partial.empty(); }

  const RigSimConfig& Config() const { return m_config; }
  std::int64_t FrequencyHz() const { return m_freqHz; }
  // The mode as the radio shows it: "USB", or "USB-D" with the data flag on.
  std::string Mode() const { return m_data ? m_mode + kDataSuffix : m_mode; }
  bool DataFlag() const { return m_data; }

  static constexpr const char* kDataSuffix = "-D";
  std::optional<std::uint8_t> Filter() const { return m_filter; }
  int ClarifierHz() const { return m_clarifierHz; }
  bool ClarifierTx() const { return m_clarifierTx; }

 private:
  void ReceiveIcom(std::uint8_t byte, SimClock::time_point now);
  void HandleIcomFrame(SimClock::time_point now);
  void ReceiveBinary(std::uint8_t byte, SimClock::time_point now);
  void HandleYaesu1(SimClock::time_point now);
  void HandleYaesu2(SimClock::time_point now);
  void ReceiveAscii(std::uint8_t byte, SimClock::time_point now);
  void HandleYaesu3(SimClock::time_point now);
  void HandleKenwood(SimClock::time_point now);
  std::string KenwoodFrequency() const;
  std::string KenwoodMode() const;
  std::string KenwoodData() const;

  void Record(std::string text, std::vector<std::uint8_t> raw, SimClock::time_point now);
  void FlushNoise(SimClock::time_point now);
  void Send(std::span<const std::uint8_t> bytes);
  void Send(std::string_view text);
  void SendIcom(std::uint8_t to, std::uint8_t command, std::span<const std::uint8_t> data);
  std::vector<std::uint8_t> IcomModeData() const;
  void HandleIcomDataMode(std::span<const std::uint8_t> data, std::uint8_t from, bool addressed,
                          SimClock::time_point now);
  void HandleIcomVfoMode(std::span<const std::uint8_t> data, std::uint8_t from, bool addressed,
                         SimClock::time_point now);
  bool FrequencyFits(std::int64_t freqHz) const;

  RigSimConfig m_config;
  std::int64_t m_freqHz;
  std::string m_mode;  // the base mode; the data flag is beside it, as on the radio
  bool m_data = false;
  std::optional<std::uint8_t> m_filter;
  int m_clarifierHz = 0;
  bool m_clarifierTx = false;

  int m_autoInfo = 0;  // Kenwood: 0 quiet, 2 reports its changes

  std::vector<std::uint8_t> m_partial;  // command or frame in progress
  SimClock::time_point m_partialSince{};
  std::vector<std::uint8_t> m_noise;    // bytes skipped while looking for a frame start
  std::vector<std::uint8_t> m_output;
  std::vector<ReceivedCommand> m_received;
};

}  // namespace tavro::rigsim
