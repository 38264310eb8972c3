// Hamlib's own TS-2000 backend (rig model 2014), as a serial-only logger would reach a radio,
// against the bridge's CAT port on the terminal the bridge makes: it opens the "radio", reads what
// the read rig reported and its sets reach the rigs; rigctld in front of the port serves any
// Hamlib program; and a program that turned auto-information on hears of a change at the rig.

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bridge_harness.h"

namespace tavro::testing {
namespace {

using rigsim::RigKind;
using ::testing::Contains;
using ::testing::HasSubstr;

struct ClientRun {
  int exitCode = -1;
  std::string output;
};

// Runs a Hamlib program to its end while the bridge's event loop keeps running.
ClientRun RunProgram(const QString& program, const QStringList& args) {
  QProcess process;
  process.setProcessChannelMode(QProcess::SeparateChannels);
  process.start(program, args);
  ClientRun run;
  if (!RunUntil([&] { return process.state() == QProcess::NotRunning; })) {
    process.kill();
    process.waitForFinished();
    run.output = program.toStdString() + " did not finish";
    return run;
  }
  run.output = process.readAllStandardOutput().toStdString();
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return run;
}

std::uint16_t FreePort() {
  QTcpServer probe;
  if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
  return probe.serverPort();
}

// An ICOM rig read as Rig 1 and a YAESU3 rig (nine digits) following as Rig 2; CAT port 1 makes
// its link in the test's own folder.
class CatPortWithHamlib : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"rigctl", "rigctld"}) {
      if (QStandardPaths::findExecutable(program).isEmpty())
        FAIL() << program << " is not installed (libhamlib-utils; scripts/deps.sh installs it)";
    }
    link = folder.File("cat1");
    run = std::make_unique<BridgeRun>(
        std::vector<BridgeRun::Rig>{{RigKind::kIcom, true, "", 14'074'000, "USB"},
                                    {RigKind::kYaesu3, false, "", 7'000'000, "LSB"}},
        "[CatPort1]\nUse=1\nLink=" + link + "\n");
    ASSERT_TRUE(run->WaitForStartupAnswers()) << ::testing::PrintToString(run->Lines());
    ASSERT_TRUE(RunUntil([&] { return run->Sim(1).FrequencyHz() == 14'074'000 && run->Sim(1).Mode() == "USB"; }));
  }

  ClientRun Rigctl(const QStringList& commands) {
    return RunProgram("rigctl", QStringList{"-m", "2014", "-r", QString::fromStdString(link)} + commands);
  }

  TempFolder folder;
  std::string link;
  std::unique_ptr<BridgeRun> run;
};

TEST_F(CatPortWithHamlib, TheLinkLeadsToATerminalOnlyThisUserMayOpenAndGoesAtClose) {
  struct stat st {};
  ASSERT_EQ(::stat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  run->Bridge().Stop();
  EXPECT_NE(::lstat(link.c_str(), &st), 0);
}

TEST_F(CatPortWithHamlib, Ts2000BackendReadsAndSetsTheBridge) {
  ClientRun client = Rigctl({"f", "m"});
  EXPECT_EQ(client.exitCode, 0) << client.output;
  EXPECT_THAT(client.output, HasSubstr("14074000\nUSB\n"));

  client = Rigctl({"F", "7074000", "M", "CW", "0", "f", "m"});
  EXPECT_EQ(client.exitCode, 0) << client.output;
  // The set is read back at once, before the bridge's next tick has relayed it.
  EXPECT_THAT(client.output, HasSubstr("7074000\nCW\n"));
  ASSERT_TRUE(RunUntil([&] { return run->Sim(1).FrequencyHz() == 7'074'000 && run->Sim(1).Mode() == "CW"; }));
  EXPECT_TRUE(RunUntil([&] { return run->Sim(0).FrequencyHz() == 7'074'000; }));

  // 1.25 GHz, which a TS-2000 (and the ICOM read rig) could take, does not fit the follower's
  // nine digits: it is refused, and the backend's own read back finds the bridge where it was.
  client = Rigctl({"F", "1250000000", "f"});
  EXPECT_EQ(client.output, "7074000\n");
  EXPECT_EQ(run->Sim(1).FrequencyHz(), 7'074'000);
  EXPECT_EQ(run->Sim(0).FrequencyHz(), 7'074'000);

  client = Rigctl({"\\dump_state"});
  EXPECT_EQ(client.exitCode, 0) << client.output;
}

TEST_F(CatPortWithHamlib, RigctldInFrontOfThePortServesAnyHamlibProgram) {
  const std::uint16_t port = FreePort();
  ASSERT_NE(port, 0);
  QProcess server;
  server.start("rigctld", {"-m", "2014", "-r", QString::fromStdString(link), "-t", QString::number(port)});
  ASSERT_TRUE(server.waitForStarted());
  const QString endpoint = QString("127.0.0.1:%1").arg(port);
  ClientRun client;
  // rigctld takes a moment to listen; a client that came too early is simply run again.
  RunUntil([&] {
    client = RunProgram("rigctl", {"-m", "2", "-r", endpoint, "f"});
    return client.exitCode == 0 && client.output == "14074000\n";
  });
  EXPECT_EQ(client.output, "14074000\n");
  client = RunProgram("rigctl", {"-m", "2", "-r", endpoint, "F", "21074000", "f"});
  EXPECT_EQ(client.output, "21074000\n");
  EXPECT_TRUE(RunUntil([&] { return run->Sim(1).FrequencyHz() == 21'074'000; }));
  server.terminate();
  if (!server.waitForFinished(5000)) server.kill();
  server.waitForFinished();
}

// A logger that turned auto-information on hears a change made at the read rig, as a TS-2000
// would tell it.
TEST_F(CatPortWithHamlib, ChangeAtTheRigIsPushedToAProgramThatTurnedAutoInformationOn) {
  const int fd = ::open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "AI2;", 4), 4);
  std::string heard;
  const auto drain = [&] {
    char buffer[256];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) heard.append(buffer, static_cast<std::size_t>(n));
  };
  // Asked after AI2, so the bridge has surely taken it when the rig moves.
  ASSERT_EQ(::write(fd, "AI;", 3), 3);
  ASSERT_TRUE(RunUntil([&] {
    drain();
    return heard.find("AI2;") != std::string::npos;
  }));
  run->Sim(0).SetFrequency(7'030'000);
  EXPECT_TRUE(RunUntil([&] {
    drain();
    return heard.find("FA00007030000;") != std::string::npos;
  })) << heard;
  ::close(fd);
}

}  // namespace
}  // namespace tavro::testing
