// The command line's cases (tests/station/command_line_cases.txt) against the program itself, as
// tests/windows/end_to_end.sh runs them against tavro.exe: each case runs as a process while this
// test holds the one-copy lock of the settings file, so a case that would start the bridge ends
// at once and silently, and none may change the file.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/instance_lock.h"
#include "platform/scratch_folder.h"
#include "platform/settings_path.h"
#include "support/command_line_cases.h"

extern char** environ;

namespace tavro {
namespace {

constexpr auto kPatience = std::chrono::seconds(30);

struct Ran {
  std::optional<int> status;  // nullopt: it did not end by itself within the patience
  std::string out, err;
};

// Runs the program with `args`, its output in files beside `stem`, and waits for its end.
Ran RunProgram(const std::string& program, std::vector<std::string> args, const std::string& stem) {
  const std::string outPath = stem + ".out", errPath = stem + ".err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  Ran ran;
  if (spawned != 0) return ran;
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      status = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (status != -1 && WIFEXITED(status)) ran.status = WEXITSTATUS(status);
  ran.out = testing::ReadFile(outPath);
  ran.err = testing::ReadFile(errPath);
  return ran;
}

class CommandLineProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program and this test look for locks in the same private folder.
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) m_oldRuntime = old;
    ::setenv("XDG_RUNTIME_DIR", m_runtime.Path().c_str(), 1);
  }
  void TearDown() override {
    if (m_oldRuntime) ::setenv("XDG_RUNTIME_DIR", m_oldRuntime->c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
  }

  testing::ScratchFolder m_runtime;
  testing::ScratchFolder m_station;
  testing::ScratchFolder m_output;

 private:
  std::optional<std::string> m_oldRuntime;
};

TEST_F(CommandLineProcess, EveryCaseOfTheTableForThisSystem) {
  const std::string program = std::filesystem::canonical(TAVRO_BIN_DIR "/tavro").string();
  const std::string settings = m_station.File("held.ini");
  const std::string kept = "; held by another copy\n[Rig1]\nUse=1\n";
  testing::WriteFile(settings, kept);
  InstanceLock held;
  ASSERT_EQ(held.Acquire(InstanceLock::Identity(program, CanonicalSettingsPath(settings))),
            InstanceLock::Result::Acquired);

  int run = 0;
  for (const testing::CommandLineCase& c : testing::ReadCommandLineCases(TAVRO_COMMAND_LINE_CASES)) {
    if (!c.HoldsOn("Linux")) continue;
    SCOPED_TRACE(c.Name());
    const Ran ran = RunProgram(program, c.Args(settings), m_output.File("case" + std::to_string(++run)));
    ASSERT_TRUE(ran.status.has_value()) << "it did not end by itself\n" << ran.out << ran.err;
    EXPECT_EQ(c.Judge(*ran.status, ran.out, ran.err), "");
    EXPECT_EQ(testing::ReadFile(settings), kept);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_station.Path()), {}), 1);
  }
  EXPECT_GT(run, 0);
}

}  // namespace
}  // namespace tavro
