#pragma once
// A simulated radio on a pseudo-terminal. The bridge opens the symbolic link to the terminal's
// slave side like any serial port; the simulator works the master side. Single-threaded:
// call Pump() when MasterFd() is readable, FlushOutput() when it is writable and
// HasPendingOutput() says so. RigSimulatorThread runs one on its own thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rigsim/sim_rig.h"

namespace tavro::rigsim {

class RigSimulator {
 public:
  // Creates the terminal (raw, so nothing is echoed or translated before the bridge configures
  // it) and the link. Throws std::invalid_argument for a bad configuration or a missing link
  // path and std::system_error when the terminal or the link cannot be made; an existing symbolic
  // link is replaced, anything else at the link's path is left alone and refused.
  explicit RigSimulator(RigSimConfig config);
  ~RigSimulator();
  RigSimulator(const RigSimulator&) = delete;
  RigSimulator& operator=(const RigSimulator&) = delete;

  // The terminal itself, to say which one it is; name the link, not this, as a port.
  const std::string& SlavePath() const { return m_slavePath; }
  const std::string& LinkPath() const { return m_linkPath; }
  int MasterFd() const { return m_master; }

  // Reads everything waiting on the line, decodes it, answers. Returns the number of bytes read.
  std::size_t Pump();
  std::size_t Pump(SimClock::time_point now);

  bool SetFrequency(std::int64_t freqHz);
  bool SetMode(std::string_view name, std::optional<std::uint8_t> filter = std::nullopt);
  void SetClarifier(int clarifierHz, bool transmitToo);
  // Puts bytes on the line as they are: noise, broken frames, replies the radio would not send.
  void WriteRaw(std::span<const std::uint8_t> bytes);

  // Commands taken since the last call, oldest first.
  std::vector<ReceivedCommand> TakeReceived() { return m_rig.TakeReceived(); }

  bool HasPendingOutput() const { return !m_pending.empty(); }
  // Writes what the line accepts now; the rest waits for the next call.
  void FlushOutput();

  const SimRig& Rig() const { return m_rig; }

 private:
  static constexpr std::size_t kMaxPendingOutput = 64 * 1024;

  void QueueOutput();
  void Queue(std::span<const std::uint8_t> bytes);

  SimRig m_rig;
  int m_master = -1;
  int m_slave = -1;  // held open so the line stays up while no bridge has it open
  std::string m_slavePath;
  std::string m_linkPath;
  std::vector<std::uint8_t> m_pending;
};

}  // namespace tavro::rigsim
