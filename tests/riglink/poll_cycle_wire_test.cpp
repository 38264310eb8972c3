// The poll cycle end to end at the bytes: the real dialects behind fake rigs, a fake clock, and
// exact frames in and out.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "protocols/rig_dialects.h"
#include "riglink/poll_cycle.h"
#include "support/fake_rig_ports.h"
#include "support/fakes.h"

namespace tavro {
namespace {

using Bytes = std::vector<std::uint8_t>;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class RecordingTitle final : public ITitleSink {
 public:
  void SetTitle(const std::string& t) override { titles.push_back(t); }
  std::vector<std::string> titles;
};

class PollCycleWireTest : public ::testing::Test {
 protected:
  PollCycleWireTest() { state.pageBusy = false; }

  RigRow& UseRig(int r, int kind, bool read = false) {
    RigRow& row = rows[static_cast<std::size_t>(r)];
    row.use = true;
    row.read = read;
    row.kind = kind;
    ports.OpenPort(r);
    return row;
  }

  std::array<RigRow, kRigCount> rows{};
  HamlogGroup hamlog;
  RigLinkState state;
  testing::FakeRigPorts ports;
  testing::FakeClock clock;
  testing::FakeTimers timers;
  IdlePanelLink panel;
  AbsentHamlogLink hamlogLink;
  RecordingTitle title;
  RigLinkEnvironment env{rows, state, panel};
  RigDialects dialects{ports, clock, env};
  PollCycle cycle{PollCycleLinks{rows, hamlog, state, ports, dialects, hamlogLink, panel, title, clock, timers}};
};

TEST_F(PollCycleWireTest, IcomReportReachesTheYaesu3FollowerAndNotBack) {
  UseRig(0, kKindIcom, /*read=*/true);
  UseRig(1, kKindYaesu3);
  ports.rig.Feed(0, Bytes{0xFE, 0xFE, 0x00, 0x6E, 0x00, 0x00, 0x40, 0x07, 0x14, 0x00, 0xFD});

  cycle.PollTick();

  EXPECT_EQ(ports.rig.WrittenText(1), "FA014074000;");
  EXPECT_THAT(ports.rig.Written(0), IsEmpty());
  EXPECT_EQ(panel.lastShownFreq, "14.074000");
  EXPECT_THAT(title.titles, ElementsAre("TAVRO v1.03 (64bit)" + std::string(14, ' ') + "  １４．０７４０００"));
}

struct OffsetFanOut {
  const char* name;
  bool followerOffsetOn;
  const char* followerOffset;
  Bytes frame;
};

class TransverterOffset : public PollCycleWireTest, public ::testing::WithParamInterface<OffsetFanOut> {};

// A 28 MHz rig behind a 2 m transverter (offset 116) read, an ICOM follower set in real MHz.
TEST_P(TransverterOffset, ReadRigOffsetIsAddedAndEachTargetsOffsetSubtracted) {
  const OffsetFanOut& c = GetParam();
  RigRow& reader = UseRig(0, kKindIcom, true);
  reader.offsetOn = true;
  reader.offsetMHz = "116";
  RigRow& follower = UseRig(1, kKindIcom);
  follower.rigId = "94";
  follower.trxSend = false;
  follower.offsetOn = c.followerOffsetOn;
  follower.offsetMHz = c.followerOffset;
  // 28.100000 MHz reported by the transverter rig.
  ports.rig.Feed(0, Bytes{0xFE, 0xFE, 0x00, 0x6E, 0x00, 0x00, 0x00, 0x10, 0x28, 0x00, 0xFD});

  cycle.PollTick();

  EXPECT_EQ(ports.rig.Written(1), c.frame);
  EXPECT_EQ(state.currentFreq, "144.100000");
  EXPECT_EQ(panel.lastShownFreq, "144.100000");
}

INSTANTIATE_TEST_SUITE_P(
    Followers, TransverterOffset,
    ::testing::Values(
        OffsetFanOut{"PlainFollowerGets144", false, "0",
                     Bytes{0xFE, 0xFE, 0x94, 0x50, 0x00, 0x00, 0x00, 0x10, 0x44, 0x01, 0xFD}},
        OffsetFanOut{"FollowerWithSameTransverterGets28", true, "116",
                     Bytes{0xFE, 0xFE, 0x94, 0x50, 0x00, 0x00, 0x00, 0x10, 0x28, 0x00, 0xFD}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PollCycleWireTest, ModeOnlyReportSendsTheModeAlone) {
  RigRow& reader = UseRig(0, kKindIcom, true);
  reader.offsetOn = true;
  reader.offsetMHz = "116";
  UseRig(1, kKindIcom);
  ports.rig.Feed(0, Bytes{0xFE, 0xFE, 0x00, 0x6E, 0x01, 0x03, 0xFD});

  cycle.PollTick();

  EXPECT_EQ(ports.rig.Written(1), (Bytes{0xFE, 0xFE, 0x00, 0x6E, 0x01, 0x03, 0xFD}));
  EXPECT_EQ(state.currentMode, "CW");
  EXPECT_EQ(state.currentFreq, "");
}

TEST_F(PollCycleWireTest, PanelRequestReachesTheReadRigToo) {
  UseRig(0, kKindIcom, true);
  UseRig(1, kKindYaesu3);
  state.currentFreq = "7.1";
  state.RequestChange();

  cycle.PollTick();

  EXPECT_EQ(ports.rig.Written(0), (Bytes{0xFE, 0xFE, 0x00, 0x6E, 0x00, 0x00, 0x00, 0x10, 0x07, 0x00, 0xFD}));
  EXPECT_EQ(ports.rig.WrittenText(1), "FA007100000;");
  EXPECT_THAT(title.titles, ElementsAre("TAVRO v1.03 (64bit)" + std::string(14, ' ') + "  ７．１"));
  EXPECT_THAT(clock.sleeps, ElementsAre(kFanOutWait));
}

TEST_F(PollCycleWireTest, PolledYaesu3ReadRigIsAskedEveryTickAndRelaysItsAnswer) {
  UseRig(0, kKindYaesu3, true);
  UseRig(1, kKindIcom);

  cycle.PollTick();  // nothing waiting yet: the poll request goes out, nothing is relayed
  EXPECT_EQ(ports.rig.WrittenText(0), "FA;");
  EXPECT_THAT(ports.rig.Written(1), IsEmpty());

  ports.rig.FeedText(0, "FA021074000;");
  cycle.PollTick();
  EXPECT_EQ(ports.rig.Written(1), (Bytes{0xFE, 0xFE, 0x00, 0x6E, 0x00, 0x00, 0x40, 0x07, 0x21, 0x00, 0xFD}));
  EXPECT_EQ(state.lastFreq[0], "21.074000");
}

}  // namespace
}  // namespace tavro
