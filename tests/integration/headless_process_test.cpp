// `tavro --headless` and `tavro --demo --headless` as processes: what they print, what the
// simulated radios receive from them, and what they leave in the settings file when a signal ends
// them.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bridge_harness.h"

extern char** environ;

namespace tavro::testing {
namespace {

using rigsim::RigKind;
using ::testing::HasSubstr;

constexpr auto kProcessPatience = 30s;
constexpr const char* kStamp = "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[.][0-9]{3}";

// The program under test with its standard output and error on pipes.
class Program {
 public:
  explicit Program(std::vector<std::string> args) {
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    const std::string path = std::string(TAVRO_BIN_DIR) + "/tavro";
    args.insert(args.begin(), path);
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    m_out = out[0];
    m_err = err[0];
  }
  ~Program() {
    if (m_pid > 0 && !m_status) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
    }
    if (m_out >= 0) ::close(m_out);
    if (m_err >= 0) ::close(m_err);
  }

  bool Started() const { return m_pid > 0; }

  // Reads what the program wrote until `done` holds for its output or the patience runs out.
  bool WaitForOutput(const std::function<bool()>& done, std::chrono::milliseconds bound = kProcessPatience) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      pollfd fds[2] = {{m_out, POLLIN, 0}, {m_err, POLLIN, 0}};
      if (::poll(fds, 2, 20) <= 0) continue;
      if (m_out >= 0) Drain(m_out, m_stdout);
      Drain(m_err, m_stderr);
    }
    return true;
  }

  // Sends `signal` and waits for the end; the exit status, or nullopt when it did not end.
  std::optional<int> EndWith(int signal) {
    ::kill(m_pid, signal);
    const auto deadline = std::chrono::steady_clock::now() + kProcessPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      // Takes in its output for a moment at a time, as the end is only seen by asking for it.
      WaitForOutput([] { return false; }, 20ms);
      int status = 0;
      if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_status = status;
        WaitForOutput([] { return false; }, 20ms);
        return status;
      }
    }
    return std::nullopt;
  }

  // Closes our end of the program's standard output, as a reader that has seen enough does.
  void CloseStdout() {
    ::close(m_out);
    m_out = -1;
  }

  const std::string& Stdout() const { return m_stdout; }
  const std::string& Stderr() const { return m_stderr; }

  bool PrintedLine(const std::string& pattern) const {
    return std::regex_search(m_stdout, std::regex("(^|\n)" + pattern + "\n"));
  }

 private:
  static void Drain(int fd, std::string& into) {
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
      char buffer[4096];
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) return;
      into.append(buffer, static_cast<std::size_t>(n));
    }
  }

  pid_t m_pid = -1;
  int m_out = -1;
  int m_err = -1;
  std::optional<int> m_status;
  std::string m_stdout;
  std::string m_stderr;
};

bool ExitedWith(const std::optional<int>& status, int code) {
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

// The program empties a port's input as it opens it, so a report the ICOM read rig sent before
// is lost. The rig is asked for its state once its port is open, and the answer's mode is news:
// once the line naming `rig` with `mode` is printed, the port is open and nothing of the answer is
// still on its way, so a turn of the dial made now is read, and not overtaken by a late answer.
bool WaitForStartupAnswers(Program& program, const std::string& rig, const std::string& mode) {
  const std::string answered = std::string(kStamp) + " " + rig + " " + mode + " .*";
  return program.WaitForOutput([&] { return program.PrintedLine(answered); });
}

// Turns the read rig's dial, once its start-up answers are in, and waits for the follower.
bool TurnOnceAnswered(rigsim::RigSimulatorThread& reader, rigsim::RigSimulatorThread& follower, Program& program,
                      std::int64_t freqHz) {
  if (!WaitForStartupAnswers(program, "Rig1", reader.Mode())) return false;
  reader.SetFrequency(freqHz);
  return program.WaitForOutput([&] { return follower.FrequencyHz() == freqHz; });
}

class HeadlessProgram : public ::testing::TestWithParam<int> {};

TEST_P(HeadlessProgram, RelaysPrintsAndSavesWhenASignalEndsIt) {
  TempFolder folder;
  rigsim::RigSimulatorThread reader(SimConfig(RigKind::kIcom, 14'000'000, "USB", folder.File("rig1")));
  rigsim::RigSimulatorThread follower(SimConfig(RigKind::kYaesu3, 7'000'000, "LSB", folder.File("rig2")));
  reader.Start();
  follower.Start();
  const std::string settings = folder.File("tavro.ini");
  std::ofstream(settings) << "; the operator's own note\n"
                          << SettingsFor({{RigKind::kIcom, true, "", reader.LinkPath()},
                                          {RigKind::kYaesu3, false, "", follower.LinkPath()}});

  Program program({"--headless", "--settings", settings});
  ASSERT_TRUE(program.Started());
  // The read rig is asked for its state when its port opens; its answers come first.
  ASSERT_TRUE(WaitForStartupAnswers(program, "Rig1", "USB")) << program.Stdout();
  ASSERT_TRUE(TurnOnceAnswered(reader, follower, program, 14'100'000)) << program.Stderr();
  EXPECT_TRUE(program.WaitForOutput([&] { return program.PrintedLine(std::string(kStamp) + " Rig1 - 14[.]100000"); }))
      << program.Stdout();

  reader.SetMode("CW");
  EXPECT_TRUE(program.WaitForOutput([&] { return follower.Mode() == "CW"; }));
  EXPECT_TRUE(program.WaitForOutput([&] { return program.PrintedLine(std::string(kStamp) + " Rig1 CW -"); }))
      << program.Stdout();

  EXPECT_TRUE(ExitedWith(program.EndWith(GetParam()), 0)) << program.Stderr();
  EXPECT_EQ(program.Stderr(), "");
  const std::string saved = ReadWholeFile(settings);
  EXPECT_THAT(saved, HasSubstr("; the operator's own note\n"));
  EXPECT_THAT(saved, HasSubstr("COM1=" + reader.LinkPath() + "\n"));
  EXPECT_THAT(saved, HasSubstr("[Rig1]\nUse=1\nRead=1\nMaker=0\nCom=0\n"));
  EXPECT_THAT(saved, HasSubstr("[Rig2]\nUse=1\nRead=0\nMaker=3\nCom=1\n"));
  // Keys the file did not have are written when the bridge closes.
  EXPECT_THAT(saved, HasSubstr("Fketa=9"));
  EXPECT_THAT(saved, HasSubstr("[Hamlog]"));
}

INSTANTIATE_TEST_SUITE_P(Signals, HeadlessProgram, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return std::string(info.param == SIGTERM ? "Term" : "Int"); });

TEST(HeadlessProgramDevices, StartWithMissingAndBusyOnesSwitchedOff) {
  TempFolder folder;
  rigsim::RigSimulatorThread busy(SimConfig(RigKind::kYaesu1, 7'000'000, "LSB", folder.File("busy")));
  rigsim::RigSimulatorThread reader(SimConfig(RigKind::kIcom, 14'000'000, "USB", folder.File("rig3")));
  busy.Start();
  reader.Start();
  const int holder = ::open(busy.LinkPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  const std::string settings = folder.File("tavro.ini");
  std::ofstream(settings) << SettingsFor({{RigKind::kIcom, false, "", folder.File("no-such-device")},
                                          {RigKind::kYaesu1, false, "", busy.LinkPath()},
                                          {RigKind::kIcom, true, "", reader.LinkPath()}});

  Program program({"--headless", "--settings", settings});
  ASSERT_TRUE(program.Started());
  EXPECT_TRUE(program.WaitForOutput([&] {
    return program.Stderr().find("COM2: open error") != std::string::npos &&
           program.Stderr().find("COM1: open error") != std::string::npos;
  })) << program.Stderr();
  EXPECT_THAT(program.Stderr(), HasSubstr("No such file or directory"));
  EXPECT_THAT(program.Stderr(), HasSubstr("Device or resource busy"));
  // The rig it could open is read all the same: asked at start, and its dial followed.
  ASSERT_TRUE(WaitForStartupAnswers(program, "Rig3", "USB")) << program.Stdout();
  reader.SetFrequency(14'100'000);
  EXPECT_TRUE(program.WaitForOutput([&] { return program.PrintedLine(std::string(kStamp) + " Rig3 - 14[.]100000"); }))
      << program.Stdout();

  EXPECT_TRUE(ExitedWith(program.EndWith(SIGTERM), 0));
  ::close(holder);
  const std::string saved = ReadWholeFile(settings);
  EXPECT_THAT(saved, HasSubstr("[Rig1]\nUse=0"));
  EXPECT_THAT(saved, HasSubstr("[Rig2]\nUse=0"));
  EXPECT_THAT(saved, HasSubstr("[Rig3]\nUse=1"));
}

TEST(HeadlessProgramOutput, GoneReaderNeitherEndsTheBridgeNorLosesItsSettings) {
  TempFolder folder;
  rigsim::RigSimulatorThread reader(SimConfig(RigKind::kIcom, 14'000'000, "USB", folder.File("rig1")));
  rigsim::RigSimulatorThread follower(SimConfig(RigKind::kIcom, 7'000'000, "LSB", folder.File("rig2")));
  reader.Start();
  follower.Start();
  const std::string settings = folder.File("tavro.ini");
  std::ofstream(settings) << SettingsFor({{RigKind::kIcom, true, "", reader.LinkPath()},
                                          {RigKind::kIcom, false, "", follower.LinkPath()}});
  Program program({"--headless", "--settings", settings});
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(TurnOnceAnswered(reader, follower, program, 14'100'000)) << program.Stdout() << program.Stderr();

  program.CloseStdout();
  for (std::int64_t freqHz : {14'200'000, 14'300'000}) {
    reader.SetFrequency(freqHz);
    EXPECT_TRUE(program.WaitForOutput([&] { return follower.FrequencyHz() == freqHz; })) << freqHz;
  }
  EXPECT_TRUE(ExitedWith(program.EndWith(SIGTERM), 0));
  EXPECT_THAT(ReadWholeFile(settings), HasSubstr("Fketa=9"));
}

TEST(DemoProgram, RelaysItsTurningDialOnSettingsOfItsOwn) {
  TempFolder folder;
  // Named only to give this run a lock of its own; the demo must neither read nor write it.
  const std::string own = folder.File("own.ini");
  Program program({"--demo", "--headless", "--settings", own});
  ASSERT_TRUE(program.Started());
  // Two turns of its dial relayed as frequency reports of their own. Which turns they are is the
  // machine's business: a turn made before the bridge had its line open is lost, and one read
  // along with the read rig's start-up answer or a mode change prints that mode too.
  const std::regex turn(std::string(kStamp) + " Rig1 - 14[.][0-9]{6}");
  EXPECT_TRUE(program.WaitForOutput([&] {
    std::istringstream lines(program.Stdout());
    int turns = 0;
    for (std::string line; std::getline(lines, line);) turns += std::regex_match(line, turn) ? 1 : 0;
    return turns >= 2;
  })) << program.Stdout() << program.Stderr();

  const std::smatch folderMatch = [&] {
    std::smatch m;
    std::regex_search(program.Stderr(), m, std::regex("on (/[^ ]*)/rig1-icom "));
    return m;
  }();
  ASSERT_FALSE(folderMatch.empty()) << program.Stderr();
  const std::string demoFolder = folderMatch[1].str();
  EXPECT_TRUE(std::filesystem::exists(demoFolder + "/tavro-demo.ini"));

  EXPECT_TRUE(ExitedWith(program.EndWith(SIGTERM), 0));
  EXPECT_FALSE(std::filesystem::exists(own));
  EXPECT_FALSE(std::filesystem::exists(demoFolder));
}

// Runs a shell command line to its end and returns what it printed on either stream.
std::string RunCommand(const std::string& command) {
  std::string output;
  if (FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    ::pclose(pipe);
  }
  return output;
}

TEST(DemoProgram, ServesNetworkRigControlAndNamesTheCommandToTryIt) {
  TempFolder folder;
  Program program({"--demo", "--headless", "--settings", folder.File("own.ini")});
  ASSERT_TRUE(program.Started());
  const std::regex hint("try: (rigctl -m 2 -r 127[.]0[.]0[.]1:[0-9]+) f\n");
  std::smatch m;
  ASSERT_TRUE(program.WaitForOutput([&] { return std::regex_search(program.Stderr(), m, hint); }))
      << program.Stderr();
  const std::string rigctl = m[1].str();
  ASSERT_TRUE(program.WaitForOutput([&] { return program.PrintedLine(std::string(kStamp) + " Rig1 .*"); }));

  // The demo's ICOM dial walks upwards from 14.074 MHz.
  EXPECT_THAT(RunCommand(rigctl + " f"), ::testing::MatchesRegex("14[01][0-9]{5}\n"));
  EXPECT_EQ(RunCommand(rigctl + " F 7074000"), "");
  EXPECT_TRUE(program.WaitForOutput(
      [&] { return program.PrintedLine(std::string(kStamp) + " panel - 7[.]074000"); }))
      << program.Stdout();
  EXPECT_TRUE(ExitedWith(program.EndWith(SIGTERM), 0));
}

}  // namespace
}  // namespace tavro::testing
