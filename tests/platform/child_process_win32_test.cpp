// Child processes on Windows: started inside the program's job, how an ended one reports, and that
// one that cannot be started says why.

#include <windows.h>

#include "platform/child_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace tavro {
namespace {

using namespace std::chrono_literals;

TEST(ChildProcess, TellsHowItEndedAndCannotStartWhatIsNotThere) {
  const std::string cmd = FindProgram("cmd");
  ASSERT_FALSE(cmd.empty());
  std::string reason;
  auto child = StartChildProcess(cmd, {"/c", "exit", "3"}, reason);
  ASSERT_TRUE(child) << reason;
  std::string ended;
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (child->Running(ended) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(ended, "ended with exit status 3");

  EXPECT_FALSE(StartChildProcess("C:\\no\\such\\rigctld.exe", {}, reason));
  EXPECT_NE(reason.find("C:\\no\\such\\rigctld.exe: "), std::string::npos) << reason;
  EXPECT_TRUE(FindProgram("no-such-program-of-tavro").empty());
}

TEST(ChildProcess, ListingIsCollected) {
  std::string output, reason;
  ASSERT_TRUE(RunForOutput(FindProgram("cmd"), {"/c", "echo one"}, 30s, output, reason)) << reason;
  EXPECT_EQ(output.substr(0, 3), "one");
}

}  // namespace
}  // namespace tavro
