// What the windows show of HAMLOG's pace and of a frequency beyond the panel: lines handed to a
// view only when they change, a screen reader told once of each turn, each line cleared when its
// cause is gone. HAMLOG answers on a bus in memory, its exchanges run when the test chooses.

#include "station/window_notice_lines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "loggers/paced_hamlog_link.h"
#include "panel/remote_panel.h"
#include "resources/operator_texts.h"
#include "support/fake_message_bus.h"
#include "support/fakes.h"

namespace tavro {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

constexpr std::uint32_t kAskMode = 0x10006B;
constexpr std::uint32_t kAskFreq = 0x10006A;

std::string Text(OperatorText key) { return std::string(JapaneseText(key)); }

class WindowNoticeLinesTest : public ::testing::Test {
 protected:
  WindowNoticeLinesTest() {
    group.use = group.read = true;
    group.folder = "/opt/hamlog/";
    testing::FakeMessageBus::Window w;
    w.className = "TThwin";
    w.executable = "/opt/hamlog/Hamlogw.exe";
    w.answers[kAskMode] = "USB";
    w.answers[kAskFreq] = "7.074";
    w.after = [this](testing::FakeMessageBus::Window&, std::uint32_t code) {
      if (code == kAskMode || code == kAskFreq) clock.Advance(answerTakes);
    };
    bus.Add(std::move(w));
    link.Attach(&group);
    panel.AttachLink(&state);
    panel.Initialize();
    lines.SetListeners(
        [this](NoticePlace where, const HealthLine& line) { shown.emplace_back(where, line); },
        [this](NoticePlace where, const std::string& text) { told.emplace_back(where, text); });
    shown.clear();  // both lines as they stood, empty
  }
  ~WindowNoticeLinesTest() override { link.Attach(nullptr); }

  void Ticks(int count) {
    for (int i = 0; i < count; ++i) {
      std::string freq, mode;
      link.ReadHamlog(freq, mode);
      link.RunJobs();
    }
  }

  testing::FakeMessageBus bus;
  testing::FakeClock clock;
  testing::FakeTimers timers;
  HamlogGroup group;
  std::chrono::milliseconds answerTakes{1};
  PacedHamlogLink link{bus, clock, PacedHamlogLink::Options{.worker = false}};
  RigLinkState state;
  CMyProjectDlg panel{timers};
  WindowNoticeLines lines{link, panel, clock};
  std::vector<std::pair<NoticePlace, HealthLine>> shown;
  std::vector<std::pair<NoticePlace, std::string>> told;
};

TEST_F(WindowNoticeLinesTest, SlowHamlogIsShownAndToldOnceThenWellAgainForAWhile) {
  answerTakes = 30ms;
  Ticks(20);
  lines.Refresh();  // a second later, still slow: nothing new
  const HealthLine slow{Text(OperatorText::kHamlogSlow), true};
  EXPECT_THAT(shown, ElementsAre(std::pair(NoticePlace::kHamlog, slow)));
  EXPECT_THAT(told, ElementsAre(std::pair(NoticePlace::kHamlog, slow.text)));
  EXPECT_EQ(lines.Line(NoticePlace::kHamlog), slow);

  answerTakes = 2ms;
  // The link tells of the turn on the poll cycle's next call: tick up to it, no further.
  for (int i = 0; i < 30 && told.size() < 2; ++i) Ticks(1);
  const HealthLine well{Text(OperatorText::kHamlogWell), false};
  EXPECT_EQ(lines.Line(NoticePlace::kHamlog), well);
  EXPECT_EQ(told.size(), 2u);
  EXPECT_EQ(told.back(), std::pair(NoticePlace::kHamlog, well.text));
  // The exchanges after the turn took a few milliseconds of the while.
  clock.Advance(kBackShownFor - 10ms);
  lines.Refresh();
  EXPECT_EQ(lines.Line(NoticePlace::kHamlog), well);
  clock.Advance(10ms);
  lines.Refresh();
  lines.Refresh();
  EXPECT_EQ(lines.Line(NoticePlace::kHamlog), HealthLine{});
  EXPECT_EQ(shown.size(), 3u);  // slow, well, cleared
  EXPECT_EQ(told.size(), 2u);   // the clearing is not told
}

TEST_F(WindowNoticeLinesTest, AFrequencyBeyondThePanelIsShownAndToldOnceUntilThePanelHoldsItAgain) {
  panel.SetFrequencyFromText("24004.100000");
  panel.SetFrequencyFromText("24004.200000");  // still beyond: the same notice stands
  lines.Refresh();
  const std::string text = "24004.100000 MHz はﾊﾟﾈﾙの範囲外です (0～20000 MHz): 20000.000000 を表示";
  EXPECT_THAT(shown, ElementsAre(std::pair(NoticePlace::kPanel, HealthLine{text, true})));
  EXPECT_THAT(told, ElementsAre(std::pair(NoticePlace::kPanel, text)));

  panel.SetFrequencyFromText("144.100000");
  EXPECT_EQ(lines.Line(NoticePlace::kPanel), HealthLine{});
  EXPECT_EQ(shown.size(), 2u);
  EXPECT_EQ(told.size(), 1u);
  EXPECT_EQ(lines.Line(NoticePlace::kHamlog), HealthLine{});  // HAMLOG answered nothing slowly

  panel.SetFrequencyFromText("-3.000000");  // beyond again: told again
  EXPECT_EQ(told.size(), 2u);
  EXPECT_THAT(told.back().second, ::testing::StartsWith("-3.000000 MHz"));
}

}  // namespace
}  // namespace tavro
