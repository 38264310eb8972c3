// The rig rows' port lines in the window's words: what each state says, the warning, "back" for a
// while after a return, one announcement per loss and per return, and lines handed on only when
// they changed.

#include "riglink/rig_health_lines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "support/fake_rig_ports.h"
#include "support/fakes.h"
#include "support/scoped_language.h"

namespace tavro {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(WordHealthTest, EachStateInTheWindowsWords) {
  struct Case {
    PortState state;
    PortFault fault;
    std::optional<std::chrono::steady_clock::duration> since;
    bool back;
    HealthLine line;
    bool silent = false;
    PortRefusal refusal = PortRefusal::kNone;
  } cases[] = {
      {PortState::Closed, {}, std::nullopt, false, {"ｸﾛｰｽﾞ", false}},
      {PortState::Open, {}, std::nullopt, false, {"ｵｰﾌﾟﾝ (未受信)", false}},
      {PortState::Open, {}, 3s, false, {"ｵｰﾌﾟﾝ (3秒前に受信)", false}},
      {PortState::Open, {}, 150s, false, {"ｵｰﾌﾟﾝ (2分前に受信)", false}},
      {PortState::Open, {}, 7200s, false, {"ｵｰﾌﾟﾝ (2時間前に受信)", false}},
      {PortState::Open, {}, 1s, true, {"復帰 (1秒前に受信)", false}},
      {PortState::Lost, {"/dev/ttyUSB1", "Input/output error"}, 4s, false,
       {"切断: Input/output error (/dev/ttyUSB1)", true}},
      {PortState::Lost, {"", ""}, std::nullopt, false, {"切断: ﾃﾞﾊﾞｲｽなし", true}},
      // A read rig that stopped answering is a warning on an open port.
      {PortState::Open, {}, 40s, false, {"ｵｰﾌﾟﾝ (40秒前に受信) (ﾘｸﾞ応答なし)", true}, true},
      {PortState::Lost, {"/dev/ttyUSB1", ""}, std::nullopt, false, {"切断: /dev/ttyUSB1 (他のﾌﾟﾛｸﾞﾗﾑが使用中)", true},
       false, PortRefusal::kHeld},
      {PortState::Lost, {"/dev/ttyUSB1", ""}, std::nullopt, false, {"切断: /dev/ttyUSB1 (別のﾃﾞﾊﾞｲｽが接続)", true},
       false, PortRefusal::kOtherDevice},
      // A refusal says nothing on a port that is not lost.
      {PortState::Open, {}, 3s, false, {"ｵｰﾌﾟﾝ (3秒前に受信)", false}, false, PortRefusal::kHeld},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WordHealth(c.state, c.fault, c.since, c.back, c.silent, c.refusal), c.line) << c.line.text;

  const test::ScopedLanguage english(Language::English);
  EXPECT_EQ(WordHealth(PortState::Open, {}, 3s, false).text, "open (heard 3 s ago)");
  EXPECT_EQ(WordHealth(PortState::Open, {}, 40s, false, true).text, "open (heard 40 s ago), not answering");
  EXPECT_EQ(WordHealth(PortState::Lost, {"/dev/ttyUSB1", "Input/output error"}, 4s, false).text,
            "lost: Input/output error (/dev/ttyUSB1)");
  EXPECT_EQ(WordHealth(PortState::Lost, {"/dev/ttyUSB1", ""}, std::nullopt, false, false, PortRefusal::kHeld).text,
            "lost: /dev/ttyUSB1 (another program holds it)");
}

class RigHealthLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rows[1].use = true;
    rows[1].com = 1;
    ASSERT_TRUE(ports.OpenPort(1));
    health.Update();
    health.SetNoticeListener([this](const PortNotice& n) { lines.OnNotice(n); });
    lines.SetListeners([this](int rig, const HealthLine& line) { changed.emplace_back(rig, line.text); },
                       [this](int rig, const std::string& text) { said.emplace_back(rig, text); });
  }
  void Second() {
    clock.Advance(1000ms);
    timers.Fire(kPortHealthTimerId);
    lines.Refresh();
  }

  std::array<RigRow, kRigCount> rows{};
  testing::FakeRigPorts ports;
  testing::FakeTimers timers;
  testing::FakeClock clock;
  PortHealth health{{rows, ports, timers, clock}, {}};
  RigHealthLines lines{health, clock};
  std::vector<std::pair<int, std::string>> changed;
  std::vector<std::pair<int, std::string>> said;
};

TEST_F(RigHealthLinesTest, LinesAreHandedOnOnlyWhenTheyChange) {
  lines.Refresh();  // the first round tells every line
  EXPECT_THAT(changed, ElementsAre(std::pair(0, "ｸﾛｰｽﾞ"), std::pair(1, "ｵｰﾌﾟﾝ (未受信)"), std::pair(2, "ｸﾛｰｽﾞ")));
  changed.clear();
  for (int i = 0; i < 5; ++i) Second();  // nothing heard, nothing changed
  EXPECT_THAT(changed, IsEmpty());

  ports.heard[1] = 6;  // the rig says something
  Second();
  Second();
  EXPECT_THAT(changed, ElementsAre(std::pair(1, "ｵｰﾌﾟﾝ (0秒前に受信)"), std::pair(1, "ｵｰﾌﾟﾝ (1秒前に受信)")));
  EXPECT_THAT(said, IsEmpty());
}

TEST_F(RigHealthLinesTest, ALossAndAReturnAreSaidOnceAndBackShowsForAWhile) {
  lines.Refresh();
  changed.clear();
  ports.Unplug(1, "/dev/ttyUSB1", "the device hung up");
  Second();
  EXPECT_THAT(said, ElementsAre(std::pair(1, "Rig 2 COM2 切断: the device hung up (/dev/ttyUSB1)")));
  EXPECT_EQ(lines.Line(1), (HealthLine{"切断: the device hung up (/dev/ttyUSB1)", true}));
  for (int i = 0; i < 3; ++i) Second();  // still lost, tried again quietly
  EXPECT_EQ(said.size(), 1u);
  EXPECT_EQ(changed.size(), 1u);

  ports.Replug(1);
  Second();
  EXPECT_THAT(said, ElementsAre(std::pair(1, "Rig 2 COM2 切断: the device hung up (/dev/ttyUSB1)"),
                                std::pair(1, "Rig 2 COM2 復帰")));
  EXPECT_EQ(lines.Line(1), (HealthLine{"復帰 (未受信)", false}));
  for (int i = 1; i < kBackShownFor / 1s; ++i) {
    Second();
    ASSERT_EQ(lines.Line(1).text, "復帰 (未受信)") << i << " s after the return";
  }
  ASSERT_EQ(said.size(), 2u);
  Second();  // the return is old news: the line says open again, the announcement is withdrawn
  EXPECT_EQ(lines.Line(1).text, "ｵｰﾌﾟﾝ (未受信)");
  EXPECT_THAT(said.back(), std::pair(-1, std::string()));
}

// Regression: a silent rig and its return to answering were announced as a lost port.
TEST_F(RigHealthLinesTest, ASilentRigIsSaidAsSilentNotLost) {
  lines.Refresh();
  PortNotice silent;
  silent.kind = PortNotice::Kind::Silent;
  silent.rig = 1;
  silent.com = 1;
  lines.OnNotice(silent);
  PortNotice heard = silent;
  heard.kind = PortNotice::Kind::Heard;
  lines.OnNotice(heard);
  PortNotice held = silent;
  held.kind = PortNotice::Kind::Refused;
  held.refusal = PortRefusal::kHeld;
  held.fault = {"/dev/ttyUSB1", ""};
  lines.OnNotice(held);
  EXPECT_THAT(said, ElementsAre(std::pair(1, "Rig 2 COM2 ﾘｸﾞ応答なし"), std::pair(1, "Rig 2 COM2 ﾘｸﾞ応答あり"),
                                std::pair(1, "Rig 2 COM2 切断: /dev/ttyUSB1 (他のﾌﾟﾛｸﾞﾗﾑが使用中)")));
}

}  // namespace
}  // namespace tavro
