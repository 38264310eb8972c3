// A network client reads back what it set, until the link itself moves on.

#include "loggers/rigctl_readback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loggers/rigctl_protocol.h"
#include "support/recording_rigctl_link.h"

namespace tavro {
namespace {

using TickLink = testing::RecordingRigctlLink;

class RigctlReadbackTest : public ::testing::Test {
 protected:
  std::string Answer(std::string_view line) {
    return rigctl::AnswerLine(line, rigctl::SessionLinks{readback, rows}, state);
  }

  TickLink link;
  RigctlReadback readback{link};
  std::array<RigRow, kRigCount> rows{};
  rigctl::SessionState state;
};

TEST_F(RigctlReadbackTest, ASetIsReadBackToTheTenHertzBeforeTheTickRelaysIt) {
  EXPECT_EQ(Answer("F 14074055"), "RPRT 0\n");
  EXPECT_EQ(Answer("f"), "14074060\n");  // the panel takes it to the nearest 10 Hz
  EXPECT_EQ(Answer("M CW 500"), "RPRT 0\n");
  EXPECT_EQ(Answer("m"), "CW\n0\n");
  // The tick relays both: the link now shows them itself.
  link.freq = "14.074060";
  link.mode = "CW";
  EXPECT_EQ(Answer("f"), "14074060\n");
  EXPECT_EQ(Answer("m"), "CW\n0\n");
  EXPECT_EQ(link.freqRequests, std::vector<std::int64_t>{1407406});
  EXPECT_EQ(link.modeRequests, std::vector<std::string>{"CW"});
}

TEST_F(RigctlReadbackTest, NewerNewsOfTheLinkWinsOverAnOlderSet) {
  Answer("F 7074000");
  Answer("M LSB");
  // A rig reports a turn of its knob before the set was relayed.
  link.freq = "7.030000";
  link.mode = "CW";
  EXPECT_EQ(Answer("f"), "7030000\n");
  EXPECT_EQ(Answer("m"), "CW\n0\n");
  // Once passed over, the old set never comes back, even when the link returns to its old value.
  link.freq = "14.074000";
  link.mode = "USB";
  EXPECT_EQ(Answer("f"), "14074000\n");
  EXPECT_EQ(Answer("m"), "USB\n0\n");
}

TEST_F(RigctlReadbackTest, ARefusedSetChangesNothingThatIsReadBack) {
  EXPECT_EQ(Answer("F -5"), "RPRT -1\n");
  EXPECT_EQ(Answer("M FOO"), "RPRT -1\n");
  EXPECT_EQ(Answer("f"), "14074000\n");
  EXPECT_EQ(Answer("m"), "USB\n0\n");
}

TEST_F(RigctlReadbackTest, TheLatestOfTwoSetsIsReadBack) {
  Answer("F 7074000");
  Answer("F 3573000");
  EXPECT_EQ(Answer("f"), "3573000\n");
  link.freq = "3.573000";  // the panel relays only its latest value
  EXPECT_EQ(Answer("f"), "3573000\n");
}

}  // namespace
}  // namespace tavro
