// The program as a process: its command line, the one-copy rule, the settings beside it, the exit
// without a display, and the orderly close on SIGTERM and SIGINT.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "platform/instance_lock.h"
#include "platform/scratch_folder.h"
#include "platform/settings_path.h"

extern char** environ;

namespace tavro {
namespace {

using testing::ReadFile;
using testing::ScratchFolder;
using testing::WriteFile;

const std::string kProgram = std::filesystem::canonical(TAVRO_BIN_DIR "/tavro").string();

struct Outcome {
  bool exited = false;
  int status = -1;  // exit status, or the signal that ended it
  std::string out, err;
};

// One run of a program with its output in files and its environment adjusted.
class Process {
 public:
  using Env = std::map<std::string, std::optional<std::string>>;  // nullopt: unset

  Process(const std::string& program, const std::vector<std::string>& args, const Env& env,
          const std::string& outputStem)
      : m_out(outputStem + ".out"), m_err(outputStem + ".err") {
    std::map<std::string, std::string> merged;
    for (char** e = environ; *e; ++e) {
      const std::string entry(*e);
      const auto eq = entry.find('=');
      if (eq != std::string::npos) merged[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [name, value] : env) {
      if (value) merged[name] = *value;
      else merged.erase(name);
    }
    std::vector<std::string> envStrings;
    for (const auto& [name, value] : merged) envStrings.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);

    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argStrings) argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Process() {
    if (m_pid > 0) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
    }
  }

  pid_t Pid() const { return m_pid; }
  void Signal(int signalNumber) const { ::kill(m_pid, signalNumber); }
  // A program that has not ended within `bound` fails the test and is killed, so a program that
  // hangs (on a message box nobody sees, say) cannot hold the test until CTest gives up.
  // The bound is generous: a start of the windowed program under the sanitizers on a loaded
  // machine takes many seconds.
  Outcome Wait(std::chrono::milliseconds bound = std::chrono::seconds(120)) {
    Outcome outcome;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    pid_t ended = 0;
    while (m_pid > 0 && (ended = ::waitpid(m_pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (m_pid > 0 && ended == m_pid) {
      outcome.exited = WIFEXITED(status);
      outcome.status = outcome.exited ? WEXITSTATUS(status) : WTERMSIG(status);
      m_pid = -1;
    } else if (m_pid > 0) {
      ADD_FAILURE() << "the program had not ended after " << bound.count() << " ms";
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
      m_pid = -1;
    }
    outcome.out = ReadFile(m_out);
    outcome.err = ReadFile(m_err);
    return outcome;
  }

 private:
  pid_t m_pid = -1;
  std::string m_out, m_err;
};

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The programs and this test look for locks in the same private folder.
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    if (old) m_oldRuntime = old;
    ::setenv("XDG_RUNTIME_DIR", m_dir.Path().c_str(), 1);
  }
  void TearDown() override {
    if (m_oldRuntime) ::setenv("XDG_RUNTIME_DIR", m_oldRuntime->c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
  }

  Process Start(const std::vector<std::string>& args, Process::Env env = {},
                const std::string& program = kProgram) {
    env.emplace("XDG_RUNTIME_DIR", m_dir.Path());
    env.emplace("QT_QPA_PLATFORM", "offscreen");
    return Process(program, args, env, m_dir.File("run" + std::to_string(++m_runs)));
  }

  // Waits until `pid` holds the lock of `identity`: the holder writes its pid into the lock file
  // once it has the lock. Looking at the file never takes the lock away from the program.
  static bool WaitForLock(const std::string& identity, pid_t pid) {
    const std::string path = InstanceLock::LockFilePath(identity);
    const std::string mark = "pid " + std::to_string(pid) + "\n";
    for (int i = 0; i < 6000; ++i) {
      if (ReadFile(path).find(mark) != std::string::npos) return true;
      // The file says nothing when it changes, so it is looked at again a moment later; the
      // condition ends the wait, the count of looks only bounds it.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  ScratchFolder m_dir;

 private:
  std::optional<std::string> m_oldRuntime;
  int m_runs = 0;
};

TEST_F(StartupTest, AnswersHelpVersionAndBadArgumentsWithoutStarting) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* out;  // contained in standard output
    const char* err;  // contained in standard error
  };
  const Case cases[] = {
      {{"--version"}, 0, "TAVRO v1.03 (64bit)\n", ""},
      {{"--help"}, 0, "--settings FILE", ""},
      {{"--help"}, 0, "--headless", ""},
      {{"--nonsense"}, 2, "", "--nonsense"},
      {{"--settings"}, 2, "", "--settings"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const Outcome outcome = Start(c.args).Wait();
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_NE(outcome.out.find(c.out), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.err.find(c.err), std::string::npos) << outcome.err;
  }
}

TEST_F(StartupTest, WithoutADisplaySaysSoAndNamesHeadless) {
  const Process::Env noDisplay{{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt},
                               {"QT_QPA_PLATFORM", std::nullopt}};
  Process::Env deadDisplay = noDisplay;
  deadDisplay["DISPLAY"] = ":9753";  // nothing listens there
  for (const Process::Env& env : {noDisplay, deadDisplay}) {
    const Outcome outcome = Start({"--settings", m_dir.File("s.ini")}, env).Wait();
    EXPECT_TRUE(outcome.exited) << "ended by signal " << outcome.status;
    EXPECT_NE(outcome.status, 0);
    EXPECT_NE(outcome.err.find("--headless"), std::string::npos) << outcome.err;
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("s.ini")));
  }
}

TEST_F(StartupTest, OneCopyPerPathAndSettingsAndTerminationSavesLikeTheCloseBox) {
  const std::string settings = m_dir.File("station.ini");
  WriteFile(settings, "; my station\n[Other]\nkeep=1\n");
  Process first = Start({"--settings", settings});
  ASSERT_TRUE(WaitForLock(InstanceLock::Identity(kProgram, CanonicalSettingsPath(settings)), first.Pid()));

  // The same program with the same settings ends at once, silently and successfully.
  const Outcome second = Start({"--settings", settings}).Wait();
  EXPECT_TRUE(second.exited);
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(second.err, "");

  // A copy in another folder runs beside it, with the settings file beside the copy.
  std::filesystem::create_directory(m_dir.File("copy"));
  const std::string copy = m_dir.File("copy/tavro");
  std::filesystem::copy_file(kProgram, copy);
  Process other = Start({}, {}, copy);
  ASSERT_TRUE(WaitForLock(InstanceLock::Identity(copy, CanonicalSettingsPath(copy + ".ini")), other.Pid()));

  first.Signal(SIGTERM);
  other.Signal(SIGINT);
  for (Process* p : {&first, &other}) {
    const Outcome outcome = p->Wait();
    EXPECT_TRUE(outcome.exited) << "ended by signal " << outcome.status;
    EXPECT_EQ(outcome.status, 0);
  }
  for (const std::string& file : {settings, m_dir.File("copy/tavro.ini")}) {
    SCOPED_TRACE(file);
    const std::string saved = ReadFile(file);
    const auto left = saved.find("[Window]\nLeft=");
    ASSERT_NE(left, std::string::npos) << saved;
    const auto top = saved.find("\nTop=", left);
    const auto height = saved.find("\nHeight=", left);
    const auto width = saved.find("\nWidth=", left);
    EXPECT_TRUE(top != std::string::npos && top < height && height < width) << saved;
  }
  EXPECT_EQ(ReadFile(settings).rfind("; my station\n[Other]\nkeep=1\n", 0), 0u);
}

// The last copy to close would overwrite the other's settings: a second start on the same file,
// however the file is spelled, must end silently, while another file still runs beside it.
TEST_F(StartupTest, SecondStartOnTheSameSettingsFileByAnotherSpellingEndsSilently) {
  std::filesystem::create_directory(m_dir.File("copy"));
  const std::string copy = m_dir.File("copy/tavro");
  std::filesystem::copy_file(kProgram, copy);
  const std::string settings = m_dir.File("copy/tavro.ini");  // the copy's own, not yet there
  std::filesystem::create_symlink(settings, m_dir.File("link.ini"));
  Process first = Start({}, {}, copy);
  ASSERT_TRUE(WaitForLock(InstanceLock::Identity(copy, CanonicalSettingsPath(settings)), first.Pid()));

  const std::string spellings[] = {
      settings,
      m_dir.File("copy/../copy/./tavro.ini"),
      m_dir.File("link.ini"),
      std::filesystem::relative(settings, std::filesystem::current_path()).string(),
  };
  for (const std::string& spelling : spellings) {
    SCOPED_TRACE(spelling);
    const Outcome second = Start({"--settings", spelling}, {}, copy).Wait();
    EXPECT_TRUE(second.exited);
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(second.err, "");
  }

  const std::string other = m_dir.File("other.ini");
  Process beside = Start({"--settings", other}, {}, copy);
  EXPECT_TRUE(WaitForLock(InstanceLock::Identity(copy, CanonicalSettingsPath(other)), beside.Pid()));
  for (Process* p : {&first, &beside}) {
    p->Signal(SIGTERM);
    const Outcome outcome = p->Wait();
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 0);
  }
  EXPECT_TRUE(std::filesystem::exists(settings));
  EXPECT_TRUE(std::filesystem::exists(other));
}

}  // namespace
}  // namespace tavro
