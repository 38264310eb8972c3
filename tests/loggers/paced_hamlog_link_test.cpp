// HAMLOG kept in step without the relay waiting: what the poll cycle's calls leave to the worker,
// which readings are handed over, and what the operator is told about HAMLOG's pace. The worker is
// off here; the test runs its exchanges, on a bus in memory, when it chooses.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "loggers/paced_hamlog_link.h"
#include "support/fake_message_bus.h"
#include "support/fakes.h"

namespace tavro::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::uint32_t kAskMode = 0x10006B;
constexpr std::uint32_t kAskFreq = 0x10006A;
constexpr std::uint32_t kSetMode = 0x100007;
constexpr std::uint32_t kSetFreq = 0x100006;

class PacedHamlogLinkTest : public ::testing::Test {
 protected:
  PacedHamlogLinkTest() {
    group.use = group.read = true;
    group.folder = "/opt/hamlog/";
    FakeMessageBus::Window w;
    w.className = "TThwin";
    w.executable = "/opt/hamlog/Hamlogw.exe";
    w.answers[kAskMode] = "USB";
    w.answers[kAskFreq] = "7.074";
    // HAMLOG takes what it is set to and shows it from then on, in its own spelling.
    w.after = [this](FakeMessageBus::Window& window, std::uint32_t code) {
      if (code == kSetFreq) window.answers[kAskFreq] = bus.sent.back().bytes;
      if (code == kSetMode) window.answers[kAskMode] = bus.sent.back().bytes;
      if (code == kAskMode || code == kAskFreq) clock.Advance(answerTakes);
      if (onMessage) onMessage(window, code);
    };
    bus.Add(std::move(w));
    link.Attach(&group);
    link.SetNoticeListener([this](const std::string& text) { notices.push_back(text); });
  }
  ~PacedHamlogLinkTest() override { link.Attach(nullptr); }

  FakeMessageBus::Window& Hamlog() { return bus.windows[0]; }

  // One tick of the poll cycle's reading, then what the worker would do meanwhile.
  std::pair<std::string, std::string> Tick() {
    std::string freq = "-", mode = "-";
    link.ReadHamlog(freq, mode);
    link.RunJobs();
    return {freq, mode};
  }

  std::vector<std::string> SentSince(std::size_t from) const {
    std::vector<std::string> texts;
    for (std::size_t i = from; i < bus.sent.size(); ++i) {
      const auto& s = bus.sent[i];
      const char* name = s.code == kAskMode ? "ask-mode" : s.code == kAskFreq ? "ask-freq"
                         : s.code == kSetMode ? "set-mode " : s.code == kSetFreq ? "set-freq " : "other ";
      texts.push_back(name + (s.code == kAskMode || s.code == kAskFreq ? std::string() : s.bytes));
    }
    return texts;
  }

  FakeMessageBus bus;
  FakeClock clock;
  HamlogGroup group;
  std::chrono::milliseconds answerTakes{1};
  std::function<void(FakeMessageBus::Window&, std::uint32_t)> onMessage;
  std::vector<std::string> notices;
  PacedHamlogLink link{bus, clock, PacedHamlogLink::Options{.worker = false}};
};

TEST_F(PacedHamlogLinkTest, TheCallerNeverTalksToHamlogAndOnlyTheLatestChangeIsWritten) {
  std::string freq = " 14.100000 ";
  link.WriteHamlog(freq, "USB");
  EXPECT_EQ(freq, "14.100000");  // trimmed in place, as the caller relies on
  for (const char* next : {"14.110000", "14.120000"}) {
    std::string text = next;
    link.WriteHamlog(text, "CW-R");
  }
  std::string read = "-", mode = "-";
  link.ReadHamlog(read, mode);
  EXPECT_THAT(bus.sent, IsEmpty());
  EXPECT_THAT(bus.searches, IsEmpty());

  EXPECT_EQ(link.RunJobs(), 2);  // the write, then the reading asked for
  EXPECT_THAT(SentSince(0), ElementsAre("set-mode CW", "set-freq 14.120000", "ask-mode", "ask-freq"));
}

// The first reading is news as any source's; HAMLOG's answer to a write (CW for CW-R) is not; what
// the operator types into the log afterwards is.
TEST_F(PacedHamlogLinkTest, HandsOverChangesInHamlogButNotItsEchoOfAWrite) {
  Tick();
  EXPECT_EQ(Tick(), std::make_pair(std::string("7.074000"), std::string("USB")));
  EXPECT_EQ(Tick(), std::make_pair(std::string("-"), std::string("-")));  // the same again: nothing

  std::string freq = "14.100000";
  link.WriteHamlog(freq, "CW-R");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Tick(), std::make_pair(std::string("-"), std::string("-"))) << i;

  Hamlog().answers[kAskFreq] = "7.1";
  Tick();
  EXPECT_EQ(Tick(), std::make_pair(std::string("7.100000"), std::string("CW")));
}

// A reading under way when a change is written shows HAMLOG from before the change: handing it over
// would turn every rig back. It is given up, and the write goes out first.
TEST_F(PacedHamlogLinkTest, AReadingOvertakenByAWriteIsGivenUp) {
  Tick();
  Tick();  // 7.074 handed over
  const std::size_t before = bus.sent.size();
  Hamlog().answers[kAskFreq] = "3.5";  // the operator typed a value the rigs never get
  onMessage = [this](FakeMessageBus::Window&, std::uint32_t code) {
    if (code != kAskMode) return;
    onMessage = {};
    std::string freq = "14.200000";
    link.WriteHamlog(freq, "USB");
  };
  EXPECT_EQ(Tick(), std::make_pair(std::string("-"), std::string("-")));
  EXPECT_THAT(SentSince(before), ElementsAre("ask-mode", "set-mode USB", "set-freq 14.200000"));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Tick(), std::make_pair(std::string("-"), std::string("-"))) << i;
}

struct AwayCase {
  const char* name;
  std::function<void(FakeMessageBus::Window&, bool away)> away;
};
void PrintTo(const AwayCase& c, std::ostream* os) { *os << c.name; }

class HamlogAway : public PacedHamlogLinkTest, public ::testing::WithParamInterface<AwayCase> {};

// HAMLOG missed a change while it was away. Back, it still shows the old frequency, which must not
// retune the rigs: it is written the present state first, and read from then on.
TEST_P(HamlogAway, ComingBackItIsWrittenThePresentStateBeforeItIsRead) {
  Tick();
  EXPECT_EQ(Tick().first, "7.074000");
  GetParam().away(Hamlog(), true);
  std::string freq = "14.200000";
  link.WriteHamlog(freq, "USB");
  Tick();
  Tick();
  const std::size_t before = bus.sent.size();
  EXPECT_THAT(SentSince(0), ::testing::Not(::testing::Contains("set-freq 14.200000")));

  GetParam().away(Hamlog(), false);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Tick(), std::make_pair(std::string("-"), std::string("-"))) << i;
  const auto sent = SentSince(before);
  ASSERT_GE(sent.size(), 4u);
  EXPECT_THAT(std::vector(sent.begin() + 2, sent.begin() + 4), ElementsAre("set-mode USB", "set-freq 14.200000"));

  Hamlog().answers[kAskFreq] = "21.0";
  Tick();
  EXPECT_EQ(Tick().first, "21.000000");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, HamlogAway,
    ::testing::Values(AwayCase{"Hidden", [](FakeMessageBus::Window& w, bool away) { w.visible = !away; }},
                      AwayCase{"Closed", [](FakeMessageBus::Window& w, bool away) { w.exists = !away; }},
                      // A hung HAMLOG is left alone by the bus, which then no longer finds it.
                      AwayCase{"LeftAlone", [](FakeMessageBus::Window& w, bool away) {
                                 w.className = away ? "TThwin-left-alone" : "TThwin";
                               }}));

TEST_F(PacedHamlogLinkTest, TellsOnceThatHamlogIsSlowAndOnceThatItIsPromptAgain) {
  answerTakes = 30ms;  // over the 20 ms a message that counts as slow
  for (int i = 0; i < 8; ++i) Tick();
  EXPECT_THAT(notices, ElementsAre(std::string(kHamlogSlowNotice)));
  EXPECT_TRUE(link.Slow());
  // Still read and written, at its pace.
  const std::size_t before = bus.sent.size();
  std::string freq = "14.300000";
  link.WriteHamlog(freq, "USB");
  Tick();
  EXPECT_THAT(SentSince(before), ElementsAre("set-mode USB", "set-freq 14.300000", "ask-mode", "ask-freq"));

  answerTakes = 2ms;
  for (int i = 0; i < 15; ++i) Tick();
  EXPECT_THAT(notices, ElementsAre(std::string(kHamlogSlowNotice), std::string(kHamlogWellNotice)));
  EXPECT_FALSE(link.Slow());

  // One reading that kept the worker waiting for a second (a HAMLOG that hangs) is told at once.
  answerTakes = 1000ms;
  Tick();
  Tick();
  EXPECT_EQ(notices.size(), 3u);
  EXPECT_TRUE(link.Slow());
}

}  // namespace
}  // namespace tavro::testing
