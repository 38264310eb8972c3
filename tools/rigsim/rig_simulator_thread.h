#pragma once
// A simulated radio that answers on its own thread, for tests and benchmarks that run the bridge
// in-process. Every method may be called from any thread.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "rigsim/rig_simulator.h"

namespace tavro::rigsim {

class RigSimulatorThread {
 public:
  using Predicate = std::function<bool(const ReceivedCommand&)>;

  // The terminal and its link exist from construction on, so a settings file can name the link
  // before Start(). Throws as RigSimulator does.
  explicit RigSimulatorThread(RigSimConfig config);
  ~RigSimulatorThread();
  RigSimulatorThread(const RigSimulatorThread&) = delete;
  RigSimulatorThread& operator=(const RigSimulatorThread&) = delete;

  void Start();
  void Stop();  // joins the thread; the terminal stays until destruction

  // The only name of the terminal handed out: the system reuses a terminal's number once it is
  // freed, and a program still trying that number would take another run's line.
  std::string LinkPath() const;

  bool SetFrequency(std::int64_t freqHz);
  bool SetMode(std::string_view name, std::optional<std::uint8_t> filter = std::nullopt);
  void SetClarifier(int clarifierHz, bool transmitToo);
  void WriteRaw(std::span<const std::uint8_t> bytes);

  std::int64_t FrequencyHz() const;
  std::string Mode() const;
  std::optional<std::uint8_t> Filter() const;
  int ClarifierHz() const;
  bool ClarifierTx() const;

  // Every command received since construction, oldest first.
  std::vector<ReceivedCommand> Commands() const;
  // Waits for the next command, after those already returned by earlier waits, that satisfies
  // `predicate`; the ones passed over on the way are not offered again. nullopt on time-out.
  std::optional<ReceivedCommand> WaitForCommand(const Predicate& predicate,
                                                std::chrono::milliseconds timeout);
  // Shorthand: waits for a command whose text is exactly `text`.
  std::optional<ReceivedCommand> WaitForCommand(const std::string& text,
                                                std::chrono::milliseconds timeout);
  // Marks everything received so far as seen, so the next wait looks only at what comes after.
  void SkipReceived();

  // Called on the simulator's thread for every command, after it is recorded.
  void SetObserver(std::function<void(const ReceivedCommand&)> observer);

 private:
  void Run();
  void Wake();
  void CollectLocked();

  mutable std::mutex m_mutex;
  std::condition_variable m_received;
  RigSimulator m_sim;
  std::vector<ReceivedCommand> m_history;
  std::size_t m_cursor = 0;
  std::function<void(const ReceivedCommand&)> m_observer;
  int m_wakeFd = -1;
  bool m_stop = false;
  std::thread m_thread;
};

}  // namespace tavro::rigsim
