#include "qt/demo.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "platform/settings_path.h"
#include "rigsim/rig_simulator_thread.h"

extern char** environ;

namespace tavro {

namespace {

// The settings of the demo: COM1 and COM2 are mapped onto the radios' terminals; Rig 1 is the
// read ICOM rig, Rig 2 the YAESU3 rig that follows it. Everything else keeps its default.
// With a HAMLOG stand-in in `hamlogFolder`, HAMLOG is kept in step and read as well.
std::string DemoSettings(const std::string& icomPath, const std::string& yaesuPath, const std::string& hamlogFolder) {
  std::string text;
  text += "[Ports]\n";
  text += "COM1=" + icomPath + "\n";
  text += "COM2=" + yaesuPath + "\n";
  text += "[Rig1]\nUse=1\nRead=1\nMaker=0\nCom=0\n";
  text += "[Rig2]\nUse=1\nRead=0\nMaker=3\nCom=1\n";
  if (!hamlogFolder.empty()) text += "[Hamlog]\nUse=1\nRead=1\nFolder=" + hamlogFolder + "\n";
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

DemoRigs::DemoRigs(std::chrono::milliseconds dialPeriod, const std::string& hamlogProgram)
    : m_folder(MakeFolder()), m_dialPeriod(dialPeriod) {
  try {
    const std::filesystem::path folder(m_folder);
    rigsim::RigSimConfig icom;
    icom.kind = rigsim::RigKind::kIcom;
    icom.freqHz = kIcomStartHz;
    icom.mode = "USB";
    icom.icomDataModes = true;  // an IC-7300, as the ICOM row's default data-mode setting expects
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
    StartHamlog(hamlogProgram);
    out << DemoSettings(m_icom->LinkPath(), m_yaesu->LinkPath(), m_hamlogFolder);
    out.close();
    if (!out) throw std::runtime_error("cannot write " + m_settingsPath);

    m_icom->Start();
    m_yaesu->Start();
    m_dial = std::thread([this] { TurnDial(); });
  } catch (...) {
    StopHamlog();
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
  StopHamlog();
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

namespace tavro {

// The stand-in runs from a copy in the demo folder, so its window passes the folder rule as the
// real program's does. Its lines go to standard error, beside the demo's own notes.
void DemoRigs::StartHamlog(const std::string& program) {
  std::string source = program;
  if (source.empty()) {
    const std::string self = RunningExecutablePath();
    if (self.empty()) return;
    source = (std::filesystem::path(self).parent_path() / "tavro-hamlog").string();
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(source, ec)) return;
  const std::filesystem::path copy = std::filesystem::path(m_folder) / "Hamlogw.exe";
  if (!std::filesystem::copy_file(source, copy, ec)) return;

  // A socket rather than a pipe, so telling a stand-in that has died to quit raises no SIGPIPE.
  int input[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
  std::string path = copy.string();
  std::string freq = "--freq", mhz = std::to_string(kIcomStartHz / 1'000'000) + "." +
                                         std::to_string(kIcomStartHz % 1'000'000 + 1'000'000).substr(1);
  std::string mode = "--mode", usb = "USB";
  char* argv[] = {path.data(), freq.data(), mhz.data(), mode.data(), usb.data(), nullptr};
  pid_t pid = -1;
  const int error = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(input[0]);
  if (error != 0) {
    ::close(input[1]);
    return;
  }
  m_hamlogPid = pid;
  m_hamlogInput = input[1];
  m_hamlogFolder = m_folder + "/";
}

void DemoRigs::StopHamlog() {
  if (m_hamlogPid <= 0) return;
  constexpr std::string_view kQuit = "quit\n";
  [[maybe_unused]] const ssize_t n = ::send(m_hamlogInput, kQuit.data(), kQuit.size(), MSG_NOSIGNAL);
  ::close(m_hamlogInput);
  m_hamlogInput = -1;
  // It ends within a few of its 50 ms slices; one that does not is ended.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (::waitpid(m_hamlogPid, nullptr, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(m_hamlogPid, SIGKILL);
      ::waitpid(m_hamlogPid, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  m_hamlogPid = -1;
}

}  // namespace tavro
