#pragma once
// The whole bridge in this process, as `tavro --headless` runs it: the page logic, the serial port
// slots on pseudo-terminals, the poll cycle and its 5 ms Qt timer, with simulated radios on the far
// ends of the lines. Waits run the event loop until a condition holds, with bounds generous
// enough for a slow machine under a sanitizer; nothing here measures time.

#include <stdlib.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "qt/headless.h"
#include "support/fakes.h"
#include "rigsim/rig_simulator_thread.h"

namespace tavro::testing {

using namespace std::chrono_literals;

// Upper bound for anything to cross the bridge; only reached when something is broken.
inline constexpr auto kRelayPatience = 20s;

inline QCoreApplication& TestApp() {
  static int argc = 1;
  static char name[] = "integration_tests";
  static char* argv[] = {name, nullptr};
  static auto* app = QCoreApplication::instance() ? QCoreApplication::instance()
                                                  : new QCoreApplication(argc, argv);
  return *app;
}

// Runs the event loop until `done` holds or `bound` has passed; returns `done()`.
inline bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = kRelayPatience) {
  TestApp();
  if (done()) return true;
  const auto deadline = std::chrono::steady_clock::now() + bound;
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, [&] {
    if (done() || std::chrono::steady_clock::now() >= deadline) loop.quit();
  });
  check.start(5);
  loop.exec();
  return done();
}

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavro-it-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) m_path = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return m_path; }
  std::string File(const std::string& name) const { return (std::filesystem::path(m_path) / name).string(); }

 private:
  std::string m_path;
};

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// One rig row of a settings file. `device` is what its COM name maps to.
struct RigSetup {
  rigsim::RigKind kind = rigsim::RigKind::kIcom;
  bool read = false;
  std::string offsetMHz;  // empty: the offset box is off
  std::string device;
  bool use = true;
};

// Settings for up to three rigs on COM1..COM3.
inline std::string SettingsFor(const std::vector<RigSetup>& rigs) {
  std::string ports = "[Ports]\n";
  std::string rows;
  std::string offsets = "[Offset]\n";
  for (std::size_t i = 0; i < rigs.size(); ++i) {
    const RigSetup& rig = rigs[i];
    const std::string n = std::to_string(i + 1);
    ports += "COM" + n + "=" + rig.device + "\n";
    rows += "[Rig" + n + "]\nUse=" + (rig.use ? "1" : "0") + "\nRead=" + (rig.read ? "1" : "0") +
            "\nMaker=" + std::to_string(static_cast<int>(rig.kind)) + "\nCom=" + std::to_string(i) + "\n";
    if (!rig.offsetMHz.empty()) offsets += "Use" + n + "=1\nVal" + n + "=" + rig.offsetMHz + "\n";
  }
  return ports + rows + offsets;
}

inline rigsim::RigSimConfig SimConfig(rigsim::RigKind kind, std::int64_t freqHz, const std::string& mode,
                                      const std::string& linkPath) {
  rigsim::RigSimConfig config;
  config.kind = kind;
  config.freqHz = freqHz;
  config.mode = mode;
  config.linkPath = linkPath;
  return config;
}

// Simulated radios on Rig 1..3 and the bridge reading them through a settings file.
class BridgeRun {
 public:
  struct Rig {
    rigsim::RigKind kind;
    bool read = false;
    std::string offsetMHz;
    std::int64_t freqHz = 14'074'000;
    std::string mode = "USB";
    bool dataModes = false;  // an ICOM radio of the IC-7300 family (USB-D and its kin)
    bool autoInfo = true;  // a Kenwood radio takes "AI2;"
  };

  // `rigctl` turns the network rig-control server on for the run.
  // A message box the bridge shows fails the test unless `boxes` says the test provokes one.
  explicit BridgeRun(const std::vector<Rig>& rigs, std::optional<RigctlSettings> rigctl = std::nullopt,
                     Boxes boxes = Boxes::Unexpected)
      : BridgeRun(rigs, std::string{}, std::move(rigctl), boxes) {}
  // `moreSettings` is appended to the settings file as it stands before the start.
  BridgeRun(const std::vector<Rig>& rigs, const std::string& moreSettings,
            std::optional<RigctlSettings> rigctl = std::nullopt, Boxes boxes = Boxes::Unexpected) {
    TestApp();
    m_messages.Expect(boxes);
    std::vector<RigSetup> setups;
    for (std::size_t i = 0; i < rigs.size(); ++i) {
      const Rig& rig = rigs[i];
      m_configs.push_back(SimConfig(rig.kind, rig.freqHz, rig.mode, m_folder.File("rig" + std::to_string(i + 1))));
      m_configs.back().icomDataModes = rig.dataModes;
      m_configs.back().kenwoodAutoInfo = rig.autoInfo;
      m_sims.push_back(std::make_unique<rigsim::RigSimulatorThread>(m_configs.back()));
      m_sims.back()->Start();
      setups.push_back({rig.kind, rig.read, rig.offsetMHz, m_sims.back()->LinkPath()});
    }
    m_settingsPath = m_folder.File("tavro.ini");
    std::ofstream(m_settingsPath) << SettingsFor(setups) << moreSettings;
    m_bridge = std::make_unique<HeadlessBridge>(m_settingsPath, m_messages,
                                                [this](const std::string& line) { m_lines.push_back(line); },
                                                std::move(rigctl));
    m_bridge->Start();
  }
  ~BridgeRun() {
    if (m_bridge) m_bridge->Stop();
  }

  rigsim::RigSimulatorThread& Sim(int rig) { return *m_sims.at(static_cast<std::size_t>(rig)); }
  // Takes the radio of `rig` off its line, as a pulled cable or a dead adapter would.
  void Vanish(int rig) { m_sims.at(static_cast<std::size_t>(rig)).reset(); }
  // Puts a radio as it was configured back on its line under the same name, as a replugged
  // adapter comes back.
  void Replug(int rig) {
    auto& sim = m_sims.at(static_cast<std::size_t>(rig));
    sim.reset();
    sim = std::make_unique<rigsim::RigSimulatorThread>(m_configs.at(static_cast<std::size_t>(rig)));
    sim->Start();
  }
  HeadlessBridge& Bridge() { return *m_bridge; }
  const std::string& SettingsPath() const { return m_settingsPath; }
  const std::vector<std::string>& Lines() const { return m_lines; }
  const RecordingMessageBox& Messages() const { return m_messages; }

  // Runs the bridge until rig `rig`'s radio has a command whose text is `text` among those it
  // received since the last such wait.
  bool WaitForCommand(int rig, const std::string& text) {
    bool found = false;
    RunUntil([&] {
      found = found || Sim(rig).WaitForCommand(text, 0ms).has_value();
      return found;
    });
    return found;
  }

  // Runs the bridge until it has relayed the answers of ICOM read rig `rig` to the question every
  // opened ICOM read rig is asked: the mode is answered last, and nothing relayed it before, so
  // the line that names it comes once everything the question brought is in. A test that turns
  // the rig, or listens for quiet, waits for this first, or a late answer lands on top of it.
  bool WaitForStartupAnswers(int rig = 0) {
    const std::string& mode = m_configs.at(static_cast<std::size_t>(rig)).mode;
    const std::string tag = " Rig" + std::to_string(rig + 1) + " " + mode + " ";
    return RunUntil([&] {
      for (const auto& line : m_lines)
        if (line.find(tag) != std::string::npos) return true;
      return false;
    });
  }

  // The texts of every command rig `rig`'s radio received that start with `prefix`.
  std::vector<std::string> CommandTexts(int rig, const std::string& prefix) {
    std::vector<std::string> texts;
    for (const auto& command : Sim(rig).Commands())
      if (command.text.rfind(prefix, 0) == 0) texts.push_back(command.text);
    return texts;
  }

 private:
  TempFolder m_folder;
  std::string m_settingsPath;
  std::vector<rigsim::RigSimConfig> m_configs;
  std::vector<std::unique_ptr<rigsim::RigSimulatorThread>> m_sims;
  RecordingMessageBox m_messages;
  std::vector<std::string> m_lines;
  std::unique_ptr<HeadlessBridge> m_bridge;
};

}  // namespace tavro::testing
