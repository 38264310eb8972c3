// Hamlib's own rigctl program, as the logging and digital-mode programs use it (NET rigctl, rig
// model 2), against the bridge's rig-control server: it opens the rig, reads what the read rig
// reported, and its sets reach the rigs the way a turn of the remote panel does.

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
using ::testing::Not;

struct ClientRun {
  int exitCode = -1;
  std::string output;  // standard output and standard error
};

// Runs `rigctl -m 2 -r 127.0.0.1:PORT <commands>` while the bridge's event loop keeps running.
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

bool LineAppears(const BridgeRun& run, const std::string& tail) {
  for (const auto& line : run.Lines())
    if (line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0) return true;
  return false;
}

// An ICOM rig read as Rig 1 and a YAESU3 rig (nine digits) following as Rig 2, with the server on
// a free port of the loopback interface.
class RealRigctlClient : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable("rigctl").isEmpty())
      FAIL() << "rigctl is not installed (libhamlib-utils; scripts/deps.sh installs it)";
    run = std::make_unique<BridgeRun>(
        std::vector<BridgeRun::Rig>{{RigKind::kIcom, true, "", 14'074'000, "USB"},
                                    {RigKind::kYaesu3, false, "", 7'000'000, "LSB"}},
        RigctlSettings{true, 0, "127.0.0.1"});
    ASSERT_NE(run->Bridge().Rigctl(), nullptr);
    port = run->Bridge().Rigctl()->Port();
    ASSERT_NE(port, 0);
    // The read rig answers the question it is asked at start, USB on 14.074 MHz, and the bridge
    // relays it. Every client here comes after that answer: one that arrived late would overrule
    // what the client set, as the newest report of the read rig.
    ASSERT_TRUE(run->WaitForStartupAnswers()) << ::testing::PrintToString(run->Lines());
    ASSERT_TRUE(RunUntil([&] { return run->Sim(1).FrequencyHz() == 14'074'000 && run->Sim(1).Mode() == "USB"; }));
    ASSERT_TRUE(RunUntil([&] {
      return LineAppears(*run, " Rig1 - 14.074000") || LineAppears(*run, " Rig1 USB 14.074000");
    })) << ::testing::PrintToString(run->Lines());
  }

  std::vector<std::string> Raw(int rig) {
    std::vector<std::string> texts;
    for (const auto& command : run->Sim(rig).Commands()) texts.emplace_back(command.raw.begin(), command.raw.end());
    return texts;
  }

  std::unique_ptr<BridgeRun> run;
  std::uint16_t port = 0;
};

TEST_F(RealRigctlClient, OpensTheRigAndReadsTheFrequencyTheReadRigReported) {
  const ClientRun client = RunRigctl(port, {"f", "m", "v", "t"});
  EXPECT_EQ(client.exitCode, 0) << client.output;
  EXPECT_EQ(client.output, "14074000\nUSB\n0\nVFOA\n0\n");
}

TEST_F(RealRigctlClient, SetsTheFollowerAndTheReadRigThroughThePanel) {
  ClientRun client = RunRigctl(port, {"F", "7074000"});
  EXPECT_EQ(client.exitCode, 0) << client.output;
  EXPECT_EQ(client.output, "");
  ASSERT_TRUE(RunUntil([&] { return run->Sim(1).FrequencyHz() == 7'074'000; }));
  EXPECT_THAT(Raw(1), Contains("FA007074000;"));
  // The panel won the tick, so the read rig is tuned too, and the bridge names the panel.
  EXPECT_TRUE(RunUntil([&] { return run->Sim(0).FrequencyHz() == 7'074'000; }));
  EXPECT_TRUE(LineAppears(*run, " panel - 7.074000")) << ::testing::PrintToString(run->Lines());

  client = RunRigctl(port, {"M", "CW", "500"});
  EXPECT_EQ(client.exitCode, 0) << client.output;
  EXPECT_EQ(client.output, "");
  ASSERT_TRUE(RunUntil([&] { return run->Sim(1).Mode() == "CW"; }));
  EXPECT_THAT(Raw(1), Contains("MD03;"));
  EXPECT_TRUE(RunUntil([&] { return LineAppears(*run, " panel CW -"); })) << ::testing::PrintToString(run->Lines());

  client = RunRigctl(port, {"f", "m"});
  EXPECT_EQ(client.output, "7074000\nCW\n0\n");
}

TEST_F(RealRigctlClient, IsRefusedWhatNoRigCanTakeAndNothingIsSent) {
  // 1 GHz does not fit the follower's nine digits; the ICOM read rig could take it, so only the
  // refusal keeps it from being tuned.
  ClientRun client = RunRigctl(port, {"F", "1000000000"});
  EXPECT_THAT(client.output, HasSubstr("Invalid parameter"));
  client = RunRigctl(port, {"T", "1"});
  EXPECT_THAT(client.output, HasSubstr("Feature not available"));
  client = RunRigctl(port, {"F", "7074000"});
  EXPECT_EQ(client.exitCode, 0) << client.output;
  ASSERT_TRUE(RunUntil([&] { return run->Sim(0).FrequencyHz() == 7'074'000; }));
  EXPECT_THAT(run->CommandTexts(0, "set-freq"), Not(Contains("set-freq 1000000000")));
}

TEST(RigctlServerSettings, APortThatCannotBeBoundIsReportedOnceAndTheBridgeRunsOn) {
  // The first bridge holds the port; the second cannot have it.
  BridgeRun holder({{RigKind::kIcom, true, "", 14'000'000, "USB"}}, RigctlSettings{true, 0, "127.0.0.1"});
  ASSERT_NE(holder.Bridge().Rigctl()->Port(), 0);
  const std::uint16_t taken = holder.Bridge().Rigctl()->Port();
  BridgeRun run({{RigKind::kIcom, true, "", 14'000'000, "USB"}, {RigKind::kYaesu3, false, "", 7'000'000, "LSB"}},
                RigctlSettings{true, taken, "127.0.0.1"}, Boxes::Expected);
  EXPECT_EQ(run.Bridge().Rigctl()->Port(), 0);
  ASSERT_EQ(run.Messages().messages.size(), 1u);
  EXPECT_THAT(run.Messages().messages[0].text, HasSubstr("rigctl: 127.0.0.1:" + std::to_string(taken) + " で待受できません"));
  EXPECT_THAT(run.Messages().messages[0].console,
              HasSubstr("rigctl: cannot listen on 127.0.0.1:" + std::to_string(taken)));
  run.Sim(0).SetFrequency(14'074'000);
  EXPECT_TRUE(RunUntil([&] { return run.Sim(1).FrequencyHz() == 14'074'000; }));
}

TEST(RigctlServerSettings, AnOverrideServesThisRunOnlyAndTheSectionIsSavedAsLoaded) {
  BridgeRun run({{RigKind::kIcom, true, "", 14'000'000, "USB"}}, RigctlSettings{true, 0, "127.0.0.1"});
  EXPECT_NE(run.Bridge().Rigctl()->Port(), 0);
  run.Bridge().Stop();
  const ProfileFile saved(run.Bridge().Profile().Path());
  EXPECT_EQ(saved.GetInt("Rigctl", "Use", -1), 0);
  EXPECT_EQ(saved.GetInt("Rigctl", "Port", -1), 4532);
  EXPECT_EQ(saved.GetString("Rigctl", "Address", ""), "127.0.0.1");
}

}  // namespace
}  // namespace tavro::testing
