#include "app/demo.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "rigsim/rig_simulator_thread.h"

namespace tavro {

namespace {

// The settings of the demo: COM1 and COM2 are mapped onto the radios' terminals; Rig 1 is the
// read ICOM rig, Rig 2 the YAESU3 rig that follows it. Everything else keeps its default.
std::string DemoSettings(const std::string& icomPath, const std::string& yaesuPath) {
  std::string text;
  text += "[Ports]\n";
  text += "COM1=" + icomPath + "\n";
  text += "COM2=" + yaesuPath + "\n";
  text += "[Rig1]\nUse=1\nRead=1\nMaker=0\nCom=0\n";
  text += "[Rig2]\nUse=1\nRead=0\nMaker=3\nCom=1\n";
  // The network rig-control server on any free port of this machine; it names the port it took.
  text += "[Rigctl]\nUse=1\nPort=0\nAddress=127.0.0.1\n";
  return text;
}

std::string MakeFolder() {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / "tavro-demo-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::system_error(errno, std::generic_category(), "cannot make the demo folder in " + base.string());
  return pattern;
}

}  // namespace

std::int64_t DemoRigs::DialFrequencyHz(long turns) {
  const std::int64_t steps = kDialSpanHz / kDialStepHz;
  return kIcomStartHz + (turns % steps) * kDialStepHz;
}

DemoRigs::DemoRigs(std::chrono::milliseconds dialPeriod) : m_folder(MakeFolder()), m_dialPeriod(dialPeriod) {
  try {
    const std::filesystem::path folder(m_folder);
    rigsim::RigSimConfig icom;
    icom.kind = rigsim::RigKind::kIcom;
    icom.freqHz = kIcomStartHz;
    icom.mode = "USB";
    icom.linkPath = (folder / "rig1-icom").string();
    rigsim::RigSimConfig yaesu;
    yaesu.kind = rigsim::RigKind::kYaesu3;
    yaesu.freqHz = kYaesuStartHz;
    yaesu.mode = "LSB";
    yaesu.linkPath = (folder / "rig2-yaesu3").string();
    m_icom = std::make_unique<rigsim::RigSimulatorThread>(icom);
    m_yaesu = std::make_unique<rigsim::RigSimulatorThread>(yaesu);

    m_settingsPath = (folder / "tavro-demo.ini").string();
    std::ofstream out(m_settingsPath, std::ios::binary | std::ios::trunc);
    out << DemoSettings(m_icom->LinkPath(), m_yaesu->LinkPath());
    out.close();
    if (!out) throw std::runtime_error("cannot write " + m_settingsPath);

    m_icom->Start();
    m_yaesu->Start();
    m_dial = std::thread([this] { TurnDial(); });
  } catch (...) {
    m_icom.reset();
    m_yaesu.reset();
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
    throw;
  }
}

DemoRigs::~DemoRigs() {
  {
    std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_all();
  if (m_dial.joinable()) m_dial.join();
  m_icom.reset();
  m_yaesu.reset();
  std::error_code ec;
  std::filesystem::remove_all(m_folder, ec);
}

void DemoRigs::TurnDial() {
  long turns = 0;
  std::unique_lock lock(m_mutex);
  while (!m_wake.wait_for(lock, m_dialPeriod, [this] { return m_stop; })) {
    ++turns;
    m_icom->SetFrequency(DialFrequencyHz(turns));
    // Now and then the mode knob too, so mode reports travel as well.
    if (turns % kTurnsPerModeSwitch == 0) m_icom->SetMode((turns / kTurnsPerModeSwitch) % 2 != 0 ? "CW" : "USB");
  }
}

}  // namespace tavro
