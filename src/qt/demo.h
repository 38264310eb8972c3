#pragma once
// The demo: two simulated radios on pseudo-terminals, an ICOM rig read as Rig 1 and a YAESU3 rig
// following as Rig 2, named in a settings file of their own in a fresh temporary folder (the
// operator's settings are never touched), with the ICOM dial turning once a second so the relay
// can be watched. When the HAMLOG stand-in is found beside the program, a copy of it runs from the
// folder as "Hamlogw.exe" and the HAMLOG group is set up to keep it in step and read it.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace tavro {

namespace rigsim {
class RigSimulatorThread;
}

class DemoRigs {
 public:
  static constexpr std::int64_t kIcomStartHz = 14'074'000;
  static constexpr std::int64_t kYaesuStartHz = 7'074'000;
  static constexpr std::int64_t kDialStepHz = 1'000;
  // The dial walks up this far and then starts again at the bottom, so it stays in the band.
  static constexpr std::int64_t kDialSpanHz = 100'000;
  static constexpr long kTurnsPerModeSwitch = 5;

  // Makes the folder, the two radios and the settings file, and starts the radios. Throws
  // std::runtime_error (or std::system_error) when any of them cannot be made; nothing is left
  // behind then. `hamlogProgram` is the HAMLOG stand-in to run; empty: "tavro-hamlog" beside the
  // running program, if it is there.
  explicit DemoRigs(std::chrono::milliseconds dialPeriod = std::chrono::seconds(1),
                    const std::string& hamlogProgram = {});
  // Stops the dial and the radios and removes the folder.
  ~DemoRigs();
  DemoRigs(const DemoRigs&) = delete;
  DemoRigs& operator=(const DemoRigs&) = delete;

  const std::string& SettingsPath() const { return m_settingsPath; }
  const std::string& Folder() const { return m_folder; }
  rigsim::RigSimulatorThread& Icom() { return *m_icom; }
  rigsim::RigSimulatorThread& Yaesu() { return *m_yaesu; }
  // The folder the HAMLOG stand-in runs from, ending in '/'; empty when it does not run.
  const std::string& HamlogFolder() const { return m_hamlogFolder; }

  // The frequency the dial shows after `turns` turns.
  static std::int64_t DialFrequencyHz(long turns);

 private:
  void TurnDial();
  void StartHamlog(const std::string& program);
  void StopHamlog();

  std::string m_folder;
  std::string m_settingsPath;
  std::unique_ptr<rigsim::RigSimulatorThread> m_icom;
  std::unique_ptr<rigsim::RigSimulatorThread> m_yaesu;
  std::chrono::milliseconds m_dialPeriod;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_stop = false;
  std::thread m_dial;
  std::string m_hamlogFolder;
  int m_hamlogPid = -1;
  int m_hamlogInput = -1;
};

}  // namespace tavro
