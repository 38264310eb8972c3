// Data modes end to end: simulated IC-7300 radios (data flag beside the mode, 1A 06 and 26) as
// the read rig and as a follower, and Hamlib's own rigctl setting PKTUSB through the network
// server as WSJT-X does with its "Data/Pkt" mode.

#include <QProcess>
#include <QStandardPaths>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "station/rigctl_service.h"
#include "bridge_harness.h"

namespace tavro::testing {
namespace {

using rigsim::RigKind;
using ::testing::Contains;
using ::testing::HasSubstr;

bool LineAppears(const BridgeRun& run, const std::string& part) {
  for (const auto& line : run.Lines())
    if (line.find(part) != std::string::npos) return true;
  return false;
}

// Rig 1 an IC-7300 that is read, Rig 2 an IC-7300 and Rig 3 a YAESU3 rig that follow.
TEST(DataModesRelay, TheReadRigsDataModeReachesEveryFollowerInItsOwnForm) {
  BridgeRun run({{RigKind::kIcom, true, "", 14'074'000, "USB", true},
                 {RigKind::kIcom, false, "", 7'000'000, "CW", true},
                 {RigKind::kYaesu3, false, "", 7'000'000, "CW"}});
  ASSERT_TRUE(run.WaitForStartupAnswers()) << ::testing::PrintToString(run.Lines());
  ASSERT_TRUE(RunUntil([&] { return run.Sim(1).Mode() == "USB" && run.Sim(2).Mode() == "USB"; }));

  // The operator presses DATA: the rig reports USB, is asked for its flag, and the link reads PKT-U.
  ASSERT_TRUE(run.Sim(0).SetMode("USB-D"));
  EXPECT_TRUE(RunUntil([&] { return run.Sim(1).Mode() == "USB-D" && run.Sim(2).Mode() == "PKT-U"; }))
      << run.Sim(1).Mode() << " " << run.Sim(2).Mode();
  EXPECT_TRUE(run.WaitForCommand(0, "read-data"));
  EXPECT_THAT(run.CommandTexts(1, "set-data"), Contains("set-data on"));
  EXPECT_TRUE(LineAppears(run, " Rig1 PKT-U ")) << ::testing::PrintToString(run.Lines());

  // Leaving the data mode turns the follower's flag off again.
  ASSERT_TRUE(run.Sim(0).SetMode("LSB"));
  EXPECT_TRUE(RunUntil([&] { return run.Sim(1).Mode() == "LSB" && run.Sim(2).Mode() == "LSB"; }))
      << run.Sim(1).Mode() << " " << run.Sim(2).Mode();

  ASSERT_TRUE(run.Sim(0).SetMode("FM-D"));
  EXPECT_TRUE(RunUntil([&] { return run.Sim(1).Mode() == "FM-D" && run.Sim(2).Mode() == "PKT-FM"; }))
      << run.Sim(1).Mode() << " " << run.Sim(2).Mode();
}

struct ClientRun {
  int exitCode = -1;
  std::string output;
};

ClientRun RunRigctl(std::uint16_t port, const QStringList& commands) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  QStringList args{"-m", "2", "-r", QString("127.0.0.1:%1").arg(port)};
  args += commands;
  process.start("rigctl", args);
  ClientRun run;
  if (!RunUntil([&] { return process.state() == QProcess::NotRunning; })) {
    process.kill();
    process.waitForFinished();
    run.output = "rigctl did not finish";
    return run;
  }
  run.output = process.readAll().toStdString();
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return run;
}

// An IC-7300 read as Rig 1 and a YAESU3 rig following as Rig 2, the server on a free port.
TEST(DataModesRelay, NetworkClientSetsPktusbAndReadsItBackWithTheRadioInUsbD) {
  if (QStandardPaths::findExecutable("rigctl").isEmpty())
    FAIL() << "rigctl is not installed (libhamlib-utils; scripts/deps.sh installs it)";
  BridgeRun run({{RigKind::kIcom, true, "", 14'074'000, "USB", true}, {RigKind::kYaesu3, false, "", 14'074'000, "USB"}},
                RigctlSettings{true, 0, "127.0.0.1"});
  ASSERT_NE(run.Bridge().Rigctl(), nullptr);
  const std::uint16_t port = run.Bridge().Rigctl()->Port();
  ASSERT_TRUE(run.WaitForStartupAnswers()) << ::testing::PrintToString(run.Lines());
  ASSERT_TRUE(RunUntil([&] { return run.Sim(1).Mode() == "USB"; }));

  ClientRun client = RunRigctl(port, {"M", "PKTUSB", "-1"});
  EXPECT_EQ(client.exitCode, 0) << client.output;
  EXPECT_EQ(client.output, "");
  EXPECT_TRUE(RunUntil([&] { return run.Sim(0).Mode() == "USB-D" && run.Sim(1).Mode() == "PKT-U"; }))
      << run.Sim(0).Mode() << " " << run.Sim(1).Mode();
  client = RunRigctl(port, {"m"});
  EXPECT_EQ(client.output, "PKTUSB\n0\n");

  // No rig in use has WFM in any form (the YAESU3 rig lacks it): refused, nothing changes.
  client = RunRigctl(port, {"M", "WFM", "0"});
  EXPECT_THAT(client.output, HasSubstr("Feature not available"));
  client = RunRigctl(port, {"m"});
  EXPECT_EQ(client.output, "PKTUSB\n0\n");
  EXPECT_EQ(run.Sim(0).Mode(), "USB-D");

  // The radio's own change to another data mode is what the client reads next.
  ASSERT_TRUE(run.Sim(0).SetMode("LSB-D"));
  EXPECT_TRUE(RunUntil([&] { return run.Sim(1).Mode() == "PKT-L"; })) << run.Sim(1).Mode();
  client = RunRigctl(port, {"m"});
  EXPECT_EQ(client.output, "PKTLSB\n0\n");
}

}  // namespace
}  // namespace tavro::testing
