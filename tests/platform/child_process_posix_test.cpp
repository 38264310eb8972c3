// Child processes on POSIX: how an ended one reports, that one that cannot be started says why,
// and that the owner ends a running one.

#include "platform/child_process.h"

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace tavro {
namespace {

using namespace std::chrono_literals;

bool EndsWithin(IChildProcess& child, std::string& ended) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (child.Running(ended)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(ChildProcess, TellsHowItEnded) {
  const std::string sh = FindProgram("sh");
  ASSERT_FALSE(sh.empty());
  std::string reason;
  auto exits = StartChildProcess(sh, {"-c", "exit 3"}, reason);
  ASSERT_TRUE(exits) << reason;
  std::string ended;
  ASSERT_TRUE(EndsWithin(*exits, ended));
  EXPECT_EQ(ended, "ended with exit status 3");
  EXPECT_FALSE(exits->Running(ended));  // asked again, the same answer
  EXPECT_EQ(ended, "ended with exit status 3");

  auto killed = StartChildProcess(sh, {"-c", "kill -9 $$"}, reason);
  ASSERT_TRUE(killed) << reason;
  ASSERT_TRUE(EndsWithin(*killed, ended));
  EXPECT_EQ(ended, "ended by signal Killed");
}

TEST(ChildProcess, ThatCannotStartSaysWhy) {
  std::string reason;
  EXPECT_FALSE(StartChildProcess("/no/such/rigctld", {}, reason));
  EXPECT_EQ(reason, "/no/such/rigctld: No such file or directory");
  EXPECT_TRUE(FindProgram("no-such-program-of-tavro").empty());
}

TEST(ChildProcess, ListingIsCollectedAndAHangingOneIsCutAtTheBound) {
  std::string output, reason;
  ASSERT_TRUE(RunForOutput(FindProgram("sh"), {"-c", "echo one; echo two >&2; echo three"}, 10s, output, reason))
      << reason;
  EXPECT_EQ(output, "one\nthree\n");  // its errors are not the listing
  EXPECT_FALSE(RunForOutput(FindProgram("sh"), {"-c", "echo partial; exec sleep 60"}, 200ms, output, reason));
  EXPECT_EQ(output, "partial\n");
  EXPECT_NE(reason.find("did not end within 200 ms"), std::string::npos) << reason;
}

TEST(ChildProcess, OwnerEndsARunningOne) {
  std::string reason;
  auto child = StartChildProcess(FindProgram("sleep"), {"60"}, reason);
  ASSERT_TRUE(child) << reason;
  std::string ended;
  EXPECT_TRUE(child->Running(ended));
  const auto started = std::chrono::steady_clock::now();
  child.reset();
  // Asked to end, it ends well before the bound after which it would be killed.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

}  // namespace
}  // namespace tavro
