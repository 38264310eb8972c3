// The HAMLOG and KMWpc link end to end: the bridge in this process on simulated radios, the
// stand-ins tavro-hamlog (run from a copy named Hamlogw.exe, so the folder rule works as with the
// real program) and tavro-kmwpc as processes, all on a message bus in a private folder of the test.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bridge_harness.h"

extern char** environ;

namespace tavro::testing {
namespace {

using rigsim::RigKind;

// A stand-in as a process: its standard input on a socket, its lines collected.
class StandIn {
 public:
  StandIn(const std::string& program, std::vector<std::string> args) {
    int input[2], output[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0) return;
    if (::pipe2(output, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[1]);
    ::close(output[1]);
    m_input = input[0];
    m_output = output[0];
  }
  ~StandIn() {
    Type("quit");
    if (m_pid > 0) {
      // Asked to quit above; a stand-in that does not is ended.
      ::kill(m_pid, SIGTERM);
      ::waitpid(m_pid, nullptr, 0);
    }
    ::close(m_input);
    ::close(m_output);
  }

  void Type(const std::string& line) {
    const std::string text = line + "\n";
    [[maybe_unused]] auto n = ::send(m_input, text.data(), text.size(), MSG_NOSIGNAL);
  }

  // Takes in what the stand-in has printed so far.
  void Drain() {
    pollfd p{m_output, POLLIN, 0};
    while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
      char buffer[4096];
      const ssize_t n = ::read(m_output, buffer, sizeof buffer);
      if (n <= 0) return;
      m_text.append(buffer, static_cast<std::size_t>(n));
    }
  }

  bool Printed(const std::string& line) {
    Drain();
    return m_text.find(line + "\n") != std::string::npos;
  }

  const std::string& Text() {
    Drain();
    return m_text;
  }

  // Whether `line` was printed after the last line starting with `prefix` (with --verbose the
  // stand-in prints each time it is asked).
  bool PrintedAfterLast(const std::string& prefix, const std::string& line) {
    Drain();
    const auto last = m_text.rfind("\n" + prefix);
    return last != std::string::npos && m_text.find("\n" + line + "\n", last + 1) != std::string::npos;
  }

 private:
  pid_t m_pid = -1;
  int m_input = -1;
  int m_output = -1;
  std::string m_text;
};

// Sets an environment variable for this process and the programs it starts, until the end.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (m_old) ::setenv(m_name, m_old->c_str(), 1);
    else ::unsetenv(m_name);
  }

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

class HamlogEndToEnd : public ::testing::Test {
 protected:
  HamlogEndToEnd() : runtime(MakeRuntime()), env("XDG_RUNTIME_DIR", runtime) {
    TestApp();
    hamlogFolder = CopyHamlogInto("hamlog");
  }

  ~HamlogEndToEnd() override {
    if (bridge) bridge->Stop();
  }

  std::string MakeRuntime() {
    const std::string path = folder.File("run");
    ::mkdir(path.c_str(), 0700);
    return path;
  }

  // A folder holding a copy of the HAMLOG stand-in named as the real program; ends in '/'.
  std::string CopyHamlogInto(const std::string& name) {
    const std::string where = folder.File(name) + "/";
    std::filesystem::create_directories(where);
    std::filesystem::copy_file(std::string(TAVRO_BIN_DIR) + "/tavro-hamlog", where + "Hamlogw.exe");
    return where;
  }

  void StartHamlog(const std::string& from, std::vector<std::string> args) {
    hamlog = std::make_unique<StandIn>(from + "Hamlogw.exe", std::move(args));
    ASSERT_TRUE(RunUntil([&] { return hamlog->Printed("window TThwin"); })) << hamlog->Text();
  }

  void StartKmwpc() {
    kmwpc = std::make_unique<StandIn>(std::string(TAVRO_BIN_DIR) + "/tavro-kmwpc", std::vector<std::string>{});
    ASSERT_TRUE(RunUntil([&] { return kmwpc->Printed("window KMWpcOperateClass"); })) << kmwpc->Text();
  }

  // An ICOM rig read as Rig 1, a YAESU3 rig following as Rig 2, and the bridge told that HAMLOG
  // lives in `hamlogFolder`.
  void StartBridge(bool kmwpcUpdate) {
    icom = std::make_unique<rigsim::RigSimulatorThread>(
        SimConfig(RigKind::kIcom, 14'074'000, "USB", folder.File("rig1")));
    yaesu = std::make_unique<rigsim::RigSimulatorThread>(
        SimConfig(RigKind::kYaesu3, 7'000'000, "LSB", folder.File("rig2")));
    icom->Start();
    yaesu->Start();
    const std::string settings = folder.File("tavro.ini");
    std::ofstream(settings) << SettingsFor({{RigKind::kIcom, true, "", icom->LinkPath()},
                                            {RigKind::kYaesu3, false, "", yaesu->LinkPath()}})
                            << "[Hamlog]\nUse=1\nRead=1\nFolder=" << hamlogFolder << "\n[KMWpc]\nUse="
                            << (kmwpcUpdate ? 1 : 0) << "\n";
    bridge = std::make_unique<HeadlessBridge>(settings, messages,
                                              [this](const std::string& line) { lines.push_back(line); });
    bridge->Start();
  }

  bool LineSince(std::size_t from, const std::string& pattern) const {
    const std::regex re(".* " + pattern);
    for (std::size_t i = from; i < lines.size(); ++i)
      if (std::regex_match(lines[i], re)) return true;
    return false;
  }

  std::vector<std::string> IcomCommandTexts() const {
    std::vector<std::string> texts;
    for (const auto& command : icom->Commands()) texts.push_back(command.text);
    return texts;
  }

  std::size_t IcomModeCommands() const {
    std::size_t n = 0;
    for (const auto& command : icom->Commands()) n += command.text.rfind("set-mode", 0) == 0 ? 1 : 0;
    return n;
  }

  TempFolder folder;
  std::string runtime;
  ScopedEnv env;
  std::string hamlogFolder;
  std::unique_ptr<StandIn> hamlog, kmwpc;
  std::unique_ptr<rigsim::RigSimulatorThread> icom, yaesu;
  RecordingMessageBox messages;
  std::vector<std::string> lines;
  std::unique_ptr<HeadlessBridge> bridge;
};

TEST_F(HamlogEndToEnd, ReadRigReachesHamlogAndKmwpcAndHamlogReachesTheFollower) {
  StartHamlog(hamlogFolder, {"--freq", "14.074", "--mode", "USB", "--verbose"});
  StartKmwpc();
  StartBridge(true);
  // HAMLOG's first reading is news like any source's.
  ASSERT_TRUE(RunUntil([&] { return yaesu->FrequencyHz() == 14'074'000 && yaesu->Mode() == "USB"; }))
      << yaesu->FrequencyHz() << " " << yaesu->Mode();
  // The read rig was sent that reading too, then asked for its state. The simulated radio takes
  // its line on a thread of its own, so a dial turned before it has taken them would be turned
  // back by our own write, and its answer would hide the turn's report; a real radio takes them
  // as they arrive, long before a hand reaches the dial.
  ASSERT_TRUE(RunUntil([&] { return ::testing::Value(IcomCommandTexts(), ::testing::Contains("read-mode")); }))
      << ::testing::PrintToString(IcomCommandTexts());

  icom->SetFrequency(14'100'000);
  EXPECT_TRUE(RunUntil([&] { return hamlog->Printed("set-freq 14.100000") && kmwpc->Printed("kmwpc USB 14.100000"); }))
      << hamlog->Text() << kmwpc->Text();
  EXPECT_TRUE(hamlog->Printed("set-mode USB"));

  // HAMLOG logs reversed CW as CW and reports CW back: its echo of our own write must not come
  // back as news that would turn every rig to CW.
  const std::size_t linesBefore = lines.size();
  const std::size_t icomModesBefore = IcomModeCommands();
  icom->SetMode("CW-R");
  EXPECT_TRUE(RunUntil([&] { return hamlog->Printed("set-mode CW") && kmwpc->Printed("kmwpc CW-R 14.100000"); }))
      << hamlog->Text() << kmwpc->Text();
  EXPECT_TRUE(RunUntil([&] { return yaesu->Mode() == "CW-R"; })) << yaesu->Mode();
  // A later change proves the ticks after the echo have run.
  icom->SetFrequency(14'200'000);
  EXPECT_TRUE(RunUntil([&] { return hamlog->Printed("set-freq 14.200000") && yaesu->FrequencyHz() == 14'200'000; }));
  EXPECT_FALSE(LineSince(linesBefore, "HAMLOG .*")) << ::testing::PrintToString(lines);
  EXPECT_EQ(yaesu->Mode(), "CW-R");
  EXPECT_EQ(IcomModeCommands(), icomModesBefore);

  // The reading after our write is taken as its echo, whatever it says; a frequency typed before
  // that reading would be swallowed with it, as it would be on a real station.
  ASSERT_TRUE(RunUntil([&] { return !bridge->Page().State().hamlogEcho; }));
  // HAMLOG is read on a worker of its own: the reading that is taken as the echo is the first
  // one asked after the last write, so the operator types only once it has been asked.
  ASSERT_TRUE(RunUntil([&] { return hamlog->PrintedAfterLast("set-", "ask-freq"); })) << hamlog->Text();
  // The operator types a frequency into the log.
  hamlog->Type("freq 7.1");
  EXPECT_TRUE(RunUntil([&] { return yaesu->FrequencyHz() == 7'100'000 && icom->FrequencyHz() == 7'100'000; }))
      << yaesu->FrequencyHz() << " " << icom->FrequencyHz();
  EXPECT_TRUE(RunUntil([&] { return LineSince(linesBefore, "HAMLOG (CW|-) 7[.]100000"); }))
      << ::testing::PrintToString(lines);
  EXPECT_TRUE(RunUntil([&] { return kmwpc->Printed("kmwpc CW 7.100000"); })) << kmwpc->Text();
  EXPECT_TRUE(messages.messages.empty());
}

// HAMLOG missed a change while hidden; shown again it still shows the frequency before it, which
// must not turn the rigs back. It is told the present state first.
TEST_F(HamlogEndToEnd, HamlogShownAgainIsToldThePresentStateAndDoesNotRetuneTheRigs) {
  StartHamlog(hamlogFolder, {"--freq", "14.074", "--mode", "USB"});
  StartBridge(false);
  ASSERT_TRUE(RunUntil([&] { return yaesu->FrequencyHz() == 14'074'000; })) << yaesu->FrequencyHz();
  icom->SetFrequency(14'100'000);
  ASSERT_TRUE(RunUntil([&] { return hamlog->Printed("set-freq 14.100000"); })) << hamlog->Text();

  hamlog->Type("hide");
  ASSERT_TRUE(RunUntil([&] { return hamlog->Printed("hidden"); }));
  icom->SetFrequency(14'200'000);
  ASSERT_TRUE(RunUntil([&] { return yaesu->FrequencyHz() == 14'200'000; })) << yaesu->FrequencyHz();
  const std::size_t linesBefore = lines.size();

  hamlog->Type("show");
  EXPECT_TRUE(RunUntil([&] { return hamlog->Printed("set-freq 14.200000"); })) << hamlog->Text();
  // A later change proves the readings after HAMLOG's return have been judged.
  icom->SetFrequency(14'300'000);
  EXPECT_TRUE(RunUntil([&] { return hamlog->Printed("set-freq 14.300000") && yaesu->FrequencyHz() == 14'300'000; }));
  EXPECT_FALSE(LineSince(linesBefore, "HAMLOG .*")) << ::testing::PrintToString(lines);
  EXPECT_EQ(icom->FrequencyHz(), 14'300'000);
}

TEST_F(HamlogEndToEnd, HamlogRunningFromAnotherFolderIsLeftAlone) {
  StartHamlog(CopyHamlogInto("elsewhere"), {"--freq", "3.5", "--mode", "CW"});
  StartBridge(false);
  icom->SetFrequency(14'150'000);
  EXPECT_TRUE(RunUntil([&] { return yaesu->FrequencyHz() == 14'150'000; }));
  EXPECT_FALSE(LineSince(0, "HAMLOG .*")) << ::testing::PrintToString(lines);
  EXPECT_THAT(hamlog->Text(), ::testing::Not(::testing::HasSubstr("set-")));
}

// HAMLOGs that cannot be read: the relay between the rigs goes on, and nothing from HAMLOG is news.
struct UnreadableCase {
  const char* name;
  std::vector<std::string> args;
  bool written;  // whether HAMLOG is still told the changes
};
void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }

class UnreadableHamlog : public HamlogEndToEnd, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableHamlog, DoesNotStopTheRelayBetweenRigs) {
  StartHamlog(hamlogFolder, GetParam().args);
  StartBridge(false);
  for (std::int64_t hz : {14'110'000, 14'120'000, 14'130'000}) {
    icom->SetFrequency(hz);
    EXPECT_TRUE(RunUntil([&] { return yaesu->FrequencyHz() == hz; })) << hz;
  }
  EXPECT_FALSE(LineSince(0, "HAMLOG .*")) << ::testing::PrintToString(lines);
  if (GetParam().written) {
    EXPECT_TRUE(RunUntil([&] { return hamlog->Printed("set-freq 14.130000"); })) << hamlog->Text();
  } else {
    EXPECT_THAT(hamlog->Text(), ::testing::Not(::testing::HasSubstr("set-")));
  }
}

INSTANTIATE_TEST_SUITE_P(StandIns, UnreadableHamlog,
                         ::testing::Values(UnreadableCase{"Hung", {"--hang", "--freq", "3.5"}, false},
                                           UnreadableCase{"Hidden", {"--hidden", "--freq", "3.5"}, false},
                                           // Answers over 1021 bytes are taken as empty.
                                           UnreadableCase{"OverlongAnswers", {"--answer-bytes", "1022"}, true}));

}  // namespace
}  // namespace tavro::testing
