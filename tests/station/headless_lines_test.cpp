// The lines of the run without a window, which both front ends write through this one writer:
// fan-outs for standard output, and for standard error what a rig cannot take, a port lost and
// back, and the status report when asked for. Fake rigs stand behind the port slots and the timers
// fire on demand.

#include "station/headless_lines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/scratch_folder.h"
#include "support/fake_message_bus.h"
#include "support/fake_rig_ports.h"
#include "support/fakes.h"

namespace tavro {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

class HeadlessLinesTest : public ::testing::Test {
 protected:
  // Rig 1 read on COM1, Rig 2 a YAESU3 with eight digits following on COM2.
  void SetUp() override {
    testing::WriteFile(path, "[Rig1]\nUse=1\nRead=1\nCom=0\n[Rig2]\nUse=1\nMaker=3\nFketa=8\nCom=1\n");
    StationBindings bindings{.messages = messages, .timers = timers};
    bindings.clock = &clock;
    bindings.bus = std::make_unique<testing::FakeMessageBus>();
    bindings.loggerWorker = false;
    bindings.makePorts = [this](std::array<RigRow, kRigCount>&, const IProfile&) {
      auto p = std::make_unique<testing::FakeRigPorts>();
      ports = p.get();
      return p;
    };
    station = std::make_unique<Station>(path, std::move(bindings));
  }

  std::unique_ptr<HeadlessLines> Lines(bool status) {
    return std::make_unique<HeadlessLines>(
        *station, timers,
        HeadlessLines::Sinks{[this](const std::string& l) { relays.push_back(l); },
                             [this](const std::string& l) { notices.push_back(l); }},
        status);
  }
  void Relay(std::int64_t freq10Hz) {
    station->Panel().RequestFrequency(Freq10Hz{freq10Hz});
    station->RigPage().Poll()->PollTick();
    // The protocol's pauses before each YAESU command, run out as the event loop would.
    for (int guard = 0; guard < 100 && timers.IsRunning(kPauseTimerId); ++guard) timers.Fire(kPauseTimerId);
  }

  testing::ScratchFolder folder;
  std::string path = folder.File("tavro.ini");
  testing::FakeClock clock;
  testing::FakeTimers timers;
  testing::RecordingMessageBox messages;
  testing::FakeRigPorts* ports = nullptr;
  std::unique_ptr<Station> station;
  std::vector<std::string> relays, notices;
};

TEST_F(HeadlessLinesTest, FanOutsGoOutAndNoticesLossReturnAndStatusGoToTheOperator) {
  auto lines = Lines(/*status=*/true);
  lines->Start();
  ASSERT_TRUE(station->Started());

  Relay(1407400);
  ASSERT_FALSE(relays.empty());
  // The time stamp, "2026-12-15T22:10:03.512", then the fan-out.
  EXPECT_THAT(relays.back(), EndsWith(" panel - 14.074000"));
  EXPECT_EQ(relays.back().size(), std::string("2026-12-15T22:10:03.512 panel - 14.074000").size());

  Relay(14430000);  // 144.3 MHz has no place in eight digits
  EXPECT_THAT(notices, ElementsAre("Rig2: 144.300000 MHz does not fit 8 digits"));

  ASSERT_TRUE(timers.Fire(kLinkStatusTimerId));
  EXPECT_THAT(notices.back(), MatchesRegex("status: Rig1 COM1 open, .*; Rig2 COM2 open, .*; Rig3 COM1 closed"));

  ports->Unplug(1, "/dev/ttyUSB1", "the device hung up");
  ASSERT_TRUE(timers.Fire(kPortHealthTimerId));
  EXPECT_EQ(notices.back(), "Rig2: COM2 lost (/dev/ttyUSB1: the device hung up)");
  ASSERT_TRUE(timers.Fire(kLinkStatusTimerId));
  EXPECT_THAT(notices.back(), ::testing::HasSubstr("; Rig2 COM2 lost; "));

  ports->Replug(1);
  ASSERT_TRUE(timers.Fire(kPortHealthTimerId));
  EXPECT_EQ(notices.back(), "Rig2: COM2 back");
  for (const std::string& line : notices) EXPECT_THAT(relays, ::testing::Not(::testing::Contains(line)));

  // Stopping ends the report with the station, which saves the settings.
  lines->Stop();
  EXPECT_TRUE(station->Stopped());
  EXPECT_FALSE(timers.IsRunning(kLinkStatusTimerId));
  EXPECT_THAT(testing::ReadFile(path), ::testing::HasSubstr("[DialScan]"));
}

TEST_F(HeadlessLinesTest, AFrequencyBeyondThePanelIsToldToTheOperator) {
  auto lines = Lines(/*status=*/false);
  lines->Start();
  station->Panel().SetFrequencyFromText("24004.100000");
  EXPECT_THAT(notices,
              ElementsAre("panel: 24004.100000 MHz is beyond the panel (0 to 20000 MHz); it shows 20000.000000"));
  lines->Stop();
}

TEST_F(HeadlessLinesTest, NoStatusReportUnlessAskedAndEndingWithoutStopStillStopsTheStation) {
  auto lines = Lines(/*status=*/false);
  lines->Start();
  EXPECT_FALSE(timers.IsRunning(kLinkStatusTimerId));
  ports->Unplug(0, "/dev/ttyUSB0", "Input/output error");
  ASSERT_TRUE(timers.Fire(kPortHealthTimerId));
  EXPECT_THAT(notices, ElementsAre("Rig1: COM1 lost (/dev/ttyUSB0: Input/output error)"));
  EXPECT_THAT(relays, IsEmpty());
  lines.reset();
  EXPECT_TRUE(station->Stopped());
}

}  // namespace
}  // namespace tavro
