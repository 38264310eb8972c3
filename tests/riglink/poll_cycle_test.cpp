// The poll cycle's order and comparisons, driven by a scripted dialect so each tick's news and
// every relayed call can be set and seen exactly.

#include "riglink/poll_cycle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <utility>

#include "support/poll_cycle_fixture.h"

namespace tavro {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One recorded SendPort call. The defaulted equality compares all five fields, so a test that
// lists the expected calls also pins the text passed and both change flags, not just the target
// slot.
struct Sent {
  int slot;
  std::string freq, mode;
  bool freqChanged, modeChanged;
  bool operator==(const Sent&) const = default;
};

// Each ReceivePort call takes the next scripted reply of its slot; no reply decodes nothing.
class ScriptedDialects final : public IRigDialects {
 public:
  // Both texts are cleared first, so a poll with no scripted reply leaves them empty instead of
  // keeping what the caller passed in. The slot is logged before the queue is checked, which makes
  // silent polls count in received too. The slot indexes the array unchecked and must be below
  // kSlotCount.
  Task ReceivePort(int slot, std::string& freq, std::string& mode) override {
    freq.clear();
    mode.clear();
    received.push_back(slot);
    auto& q = replies[static_cast<std::size_t>(slot)];
    if (q.empty()) co_return;
    freq = q.front().first;
    mode = q.front().second;
    q.pop_front();
  }
  Task SendPort(int slot, std::string freq, std::string mode, bool fc, bool mc) override {
    sent.push_back({slot, freq, mode, fc, mc});
    co_return;
  }
  Task AskState(int slot) override {
    asked.push_back(slot);
    co_return;
  }
  int RxCount(int) const override { return 0; }
  void ResetReceive(int slot) override { resets.push_back(slot); }

  std::array<std::deque<std::pair<std::string, std::string>>, kSlotCount> replies;
  std::vector<int> received;
  std::vector<Sent> sent;
  std::vector<int> resets;
  std::vector<int> asked;
};

// The three kinds of panel call go into one list, each with its own prefix, so a test can check
// their order relative to each other as well as their text. An empty frequency still leaves its
// separator: mode CW alone is recorded as "rig  CW" with two blanks.
class RecordingPanel final : public IdlePanelLink {
 public:
  void ShowRigState(const std::string& f, const std::string& m) override { calls.push_back("rig " + f + " " + m); }
  void ShowMode(const std::string& m) override { calls.push_back("mode " + m); }
  void SetFrequencyFromText(const std::string& f) override { calls.push_back("freq " + f); }
  std::vector<std::string> calls;
};

// HAMLOG as a queue of answers; an empty queue behaves as HAMLOG not found.
class ScriptedHamlog final : public IHamlogLink {
 public:
  // With no answer queued, both references keep the text the caller put there; they are not
  // cleared as ReceivePort clears its own. HamlogNotFoundSeesWhatTheReadRigLeft depends on this.
  // The read is counted either way.
  void ReadHamlog(std::string& freq, std::string& mode) override {
    ++reads;
    if (answers.empty()) return;
    freq = answers.front().first;
    mode = answers.front().second;
    answers.pop_front();
  }
  // The frequency is recorded before it is overwritten, so writes shows what the cycle handed over
  // while the cycle gets changed text back through the reference.
  void WriteHamlog(std::string& freq, const std::string& mode) override {
    writes.push_back(freq + " " + mode);
    freq = "trimmed-by-hamlog";  // the link may rewrite the text it was handed
  }
  void UpdateKMWpc(const std::string& freq, const std::string& mode) override {
    kmwpc.push_back(freq + " " + mode);
  }
  std::deque<std::pair<std::string, std::string>> answers;
  int reads = 0;
  std::vector<std::string> writes;
  std::vector<std::string> kmwpc;
};

class PollCycleTest : public testing::PollCycleFixture {
 protected:
  // Queues one reply for rig r. A poll consumes one reply, so several calls before the first tick
  // script several ticks in advance.
  void RigReports(int r, std::string freq, std::string mode) {
    dialects.replies[static_cast<std::size_t>(r)].emplace_back(std::move(freq), std::move(mode));
  }
  std::vector<int> SentSlots() const {
    std::vector<int> s;
    for (const Sent& x : dialects.sent) s.push_back(x.slot);
    return s;
  }

  ScriptedDialects dialects;
  ScriptedHamlog hamlogLink;
  RecordingPanel panel;
  // Declared last on purpose: members are built in declaration order and destroyed in reverse, so
  // the three doubles exist before the cycle is linked to them and are still there when its
  // destructor runs.
  PollCycle cycle{Links(dialects, panel, hamlogLink)};
};

TEST_F(PollCycleTest, ReadRigNewsReachesEveryOtherOpenRigButNotItself) {
  UseRig(0, kKindIcom, /*read=*/true);
  UseRig(1, kKindIcom);
  UseRig(2, kKindYaesu3);
  RigReports(0, "7.074000", "USB");

  RunTick(cycle);

  EXPECT_THAT(dialects.sent, ElementsAre(Sent{1, "7.074000", "USB", true, true},
                                         Sent{2, "7.074000", "USB", true, true}));
  // Two rigs were sent to but there is a single wait: the pause belongs to the whole fan-out, not
  // to each target.
  EXPECT_THAT(clock.sleeps, ElementsAre(kFanOutWait));
  // The source, both targets and the panel all take over the relayed value. Because the panel's
  // last value then equals currentFreq, the next tick does not mistake the relayed frequency for a
  // request from the panel.
  for (int i : {0, 1, 2, kSourcePanel}) {
    EXPECT_EQ(state.lastFreq[static_cast<std::size_t>(i)], "7.074000") << i;
    EXPECT_EQ(state.lastMode[static_cast<std::size_t>(i)], "USB") << i;
  }
  EXPECT_THAT(panel.calls, ElementsAre("rig 7.074000 USB", "mode USB", "freq 7.074000"));
  EXPECT_EQ(state.currentFreq, "7.074000");
  EXPECT_EQ(state.currentMode, "USB");
  EXPECT_THAT(title.titles, ElementsAre(FormatTitle("USB", "7.074000")));

  // The same report again is not news: one receive call, nothing relayed.
  RigReports(0, "7.074000", "USB");
  RunTick(cycle);
  EXPECT_EQ(dialects.sent.size(), 2u);
  EXPECT_EQ(clock.sleeps.size(), 1u);
  EXPECT_THAT(dialects.received, ElementsAre(0, 0));
}

// The flags are worked out per target, while the text is passed whole. Rig 1 already holds
// 7.074000, so only its mode flag is set; rig 2 already holds USB, so only its frequency flag is
// set. Both still receive both texts.
TEST_F(PollCycleTest, EachTargetIsJudgedAgainstItsOwnLastValues) {
  UseRig(0, kKindIcom, true);
  UseRig(1, kKindIcom);
  UseRig(2, kKindIcom);
  state.lastFreq[1] = "7.074000";
  state.lastMode[2] = "USB";
  RigReports(0, "7.074000", "USB");

  RunTick(cycle);

  EXPECT_THAT(dialects.sent, ElementsAre(Sent{1, "7.074000", "USB", false, true},
                                         Sent{2, "7.074000", "USB", true, false}));
}

TEST_F(PollCycleTest, ClosedOrUnusedRigsAreNeitherReadNorSent) {
  UseRig(0, kKindIcom, true);
  UseRig(1, kKindIcom);
  ports.ClosePort(1);          // in use but its port is closed
  rows[2].read = true;         // read but not in use
  RigReports(0, "14.074000", "");
  RunTick(cycle);
  EXPECT_THAT(dialects.received, ElementsAre(0));
  EXPECT_THAT(dialects.sent, IsEmpty());
  // The report is stored as the rig's last value even though there was no open target to relay it
  // to.
  EXPECT_EQ(state.lastFreq[0], "14.074000");
}

struct OffsetCase {
  const char* name;
  bool offsetOn;
  const char* offsetMHz;
  const char* received;
  const char* relayed;
};

// WithParamInterface is used instead of TestWithParam because PollCycleTest already brings in the
// gtest base class, and inheriting it a second time would make it ambiguous.
class ReadRigOffset : public PollCycleTest, public ::testing::WithParamInterface<OffsetCase> {};

TEST_P(ReadRigOffset, IsAddedToWhatTheRigReports) {
  const OffsetCase& c = GetParam();
  UseRig(0, kKindIcom, true);
  UseRig(1, kKindIcom);
  rows[0].offsetOn = c.offsetOn;
  rows[0].offsetMHz = c.offsetMHz;
  RigReports(0, c.received, "FM");

  RunTick(cycle);

  // ASSERT rather than EXPECT, since the next line indexes sent[0] and must not run on an empty
  // vector.
  ASSERT_EQ(dialects.sent.size(), 1u);
  EXPECT_EQ(dialects.sent[0].freq, c.relayed);
  // The sum, not the raw report, is what gets stored, shown and relayed. With offset 116 a report
  // of 28.100000 is kept as 144.100000, even in the read rig's own slot.
  EXPECT_EQ(state.lastFreq[0], c.relayed);
  EXPECT_EQ(state.lastFreq[kSourcePanel], c.relayed);
  EXPECT_EQ(state.currentFreq, c.relayed);
  EXPECT_THAT(panel.calls, ElementsAre(std::string("rig ") + c.relayed + " FM", "mode FM",
                                       std::string("freq ") + c.relayed));
}

// Sums are written with six decimals. 28.1 + 116.0000005 is 144.1000005, and the half goes up to
// 144.100001; likewise 7.0000005 becomes 7.000001. Text after a leading number is ignored, so
// "0.5MHz" adds 0.5, while text with no number and infinity both add nothing.
INSTANTIATE_TEST_SUITE_P(
    Offsets, ReadRigOffset,
    ::testing::Values(OffsetCase{"TransverterTo2m", true, "116", "28.100000", "144.100000"},
                      OffsetCase{"OffsetOff", false, "116", "28.100000", "28.100000"},
                      OffsetCase{"BlanksAroundOffset", true, " 116 ", "28.100000", "144.100000"},
                      OffsetCase{"NotANumberCountsAsZero", true, "abc", "28.100000", "28.100000"},
                      OffsetCase{"NumberPrefixCounts", true, "0.5MHz", "7.000000", "7.500000"},
                      OffsetCase{"NegativeOffset", true, "-0.6", "145.600000", "145.000000"},
                      OffsetCase{"InfinityCountsAsZero", true, "inf", "7.000000", "7.000000"},
                      OffsetCase{"HalfOfTheLastDecimalRoundsUp", true, "116.0000005", "28.100000", "144.100001"},
                      OffsetCase{"HalfOfTheLastDecimalRoundsUpAt7MHz", true, "0.0000005", "7.000000", "7.000001"}),
    [](const auto& info) { return std::string(info.param.name); });

// Regression: the read rig's report was compared before its offset was added, against a last
// value stored with the offset, so a polled rig repeating its frequency was news on every tick.
TEST_F(PollCycleTest, RepeatedReportOfAnOffsetRigIsNotNewsAgain) {
  UseRig(0, kKindYaesu3, true);
  UseRig(1, kKindIcom);
  rows[0].offsetOn = true;
  rows[0].offsetMHz = "116";
  // One reply for each of the three ticks. The first two both add up to 144.100000, so the second
  // equals the stored value and is dropped; the third gives 144.200000 and is relayed with the
  // mode flag clear, because USB is already known.
  RigReports(0, "28.100000", "USB");
  RigReports(0, "28.100000", "USB");
  RigReports(0, "28.200000", "USB");

  RunTick(cycle);
  RunTick(cycle);
  RunTick(cycle);

  EXPECT_THAT(dialects.sent, ElementsAre(Sent{1, "144.100000", "USB", true, true},
                                         Sent{1, "144.200000", "USB", true, false}));
  EXPECT_EQ(clock.sleeps.size(), 2u);  // one fan-out wait per real change
}

// An empty frequency has to stay empty when an offset is on. Treated as zero it would become
// 116.000000 and retune the other rig on a frame that carried only a mode.
TEST_F(PollCycleTest, ModeOnlyFrameRelaysTheModeAloneEvenWithOffset) {
  UseRig(0, kKindIcom, true);
  UseRig(1, kKindIcom);
  rows[0].offsetOn = true;
  rows[0].offsetMHz = "116";
  // Source, target and panel start from the same frequency, so the mode is the only possible news.
  // It is also the value currentFreq must show afterwards, instead of the frame's empty text.
  state.lastFreq[0] = state.lastFreq[1] = state.lastFreq[kSourcePanel] = "144.100000";
  RigReports(0, "", "CW");

  RunTick(cycle);

  EXPECT_THAT(dialects.sent, ElementsAre(Sent{1, "", "CW", false, true}));
  EXPECT_THAT(panel.calls, ElementsAre("rig  CW", "mode CW"));  // no frequency from an empty text
  EXPECT_EQ(state.currentFreq, "144.100000");
  EXPECT_EQ(state.currentMode, "CW");
}

// The three booleans say which sources have something new in the same tick. The winner is a slot
// number, so it can be compared with both the rig index and the kSource constants.
struct PriorityCase {
  const char* name;
  bool rigNews, hamlogNews, panelNews;
  int winner;
  const char* relayedFreq;
};

class OneSourcePerTick : public PollCycleTest, public ::testing::WithParamInterface<PriorityCase> {};

TEST_P(OneSourcePerTick, RigBeatsHamlogBeatsPanel) {
  const PriorityCase& c = GetParam();
  UseRig(0, kKindIcom, true);
  UseRig(1, kKindIcom);
  hamlog.use = hamlog.read = true;
  if (c.rigNews) RigReports(0, "7.000000", "");
  if (c.hamlogNews) hamlogLink.answers.emplace_back("14.000000", "");
  // When another source wins, this request is lost, not postponed: currentFreq is overwritten with
  // the winner's frequency, which the first expectation after the tick checks.
  if (c.panelNews) state.currentFreq = "21.000000";

  RunTick(cycle);

  EXPECT_EQ(state.currentFreq, c.relayedFreq);
  // News from the rig ends the search early, so HAMLOG is not even asked in that tick and its
  // queued answer stays in the queue.
  EXPECT_EQ(hamlogLink.reads, c.rigNews ? 0 : 1);
  // Only a rig that is itself the source is left out of the fan-out. When HAMLOG or the panel
  // wins, the read rig 0 is a target like rig 1.
  const std::vector<int> expectedTargets = c.winner == 0 ? std::vector<int>{1} : std::vector<int>{0, 1};
  EXPECT_EQ(SentSlots(), expectedTargets);
  // HAMLOG is written only when it did not win; the panel is told only when it did not win.
  EXPECT_EQ(hamlogLink.writes.empty(), c.winner == kSourceHamlog);
  EXPECT_EQ(panel.calls.empty(), c.winner == kSourcePanel);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, OneSourcePerTick,
    ::testing::Values(PriorityCase{"AllThree", true, true, true, 0, "7.000000"},
                      PriorityCase{"RigAndPanel", true, false, true, 0, "7.000000"},
                      PriorityCase{"HamlogAndPanel", false, true, true, kSourceHamlog, "14.000000"},
                      PriorityCase{"PanelAlone", false, false, true, kSourcePanel, "21.000000"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PollCycleTest, PanelRequestReachesEveryOpenRigIncludingTheReadRig) {
  UseRig(0, kKindIcom, true);
  UseRig(1, kKindYaesu1);
  // Surrounding blanks and tabs are trimmed before the text is compared, relayed and written back
  // to currentFreq. The number itself is not reformatted: it goes out as 7.1, not 7.100000.
  state.currentFreq = " 7.1\t";
  state.currentMode = "LSB";

  RunTick(cycle);

  EXPECT_THAT(dialects.sent, ElementsAre(Sent{0, "7.1", "LSB", true, true}, Sent{1, "7.1", "LSB", true, true}));
  EXPECT_THAT(hamlogLink.kmwpc, ElementsAre("7.1 LSB"));
  EXPECT_THAT(panel.calls, IsEmpty());
  EXPECT_EQ(state.currentFreq, "7.1");
  EXPECT_THAT(title.titles, ElementsAre(FormatTitle("LSB", "7.1")));

  // Asking again for the same frequency with a new mode sends the mode alone.
  state.currentMode = "USB";
  RunTick(cycle);
  // For a panel request an unchanged frequency is replaced by empty text. That differs from a
  // rig's report, where the unchanged part is still passed in full and only its flag is false.
  EXPECT_EQ(dialects.sent.back(), (Sent{1, "", "USB", false, true}));
}

// The request is still taken over as the panel's last value, so it is not news again on the next
// tick, but without a target the title is left alone.
TEST_F(PollCycleTest, PanelRequestWithoutOpenRigsChangesNothingVisible) {
  state.currentFreq = "7.1";
  RunTick(cycle);
  EXPECT_EQ(state.lastFreq[kSourcePanel], "7.1");
  EXPECT_THAT(title.titles, IsEmpty());
}

// Writing to HAMLOG sets hamlogEcho, and the next report from HAMLOG is then stored without being
// relayed. Comparing text would not be enough: "7.0740" differs from the written "7.074000" and
// would be sent round as a new frequency.
TEST_F(PollCycleTest, HamlogEchoOfOurOwnWriteIsNotNews) {
  UseRig(0, kKindIcom, true);
  UseRig(1, kKindIcom);
  hamlog.use = hamlog.read = true;
  RigReports(0, "7.074000", "USB");
  RunTick(cycle);
  ASSERT_THAT(hamlogLink.writes, ElementsAre("7.074000 USB"));
  EXPECT_TRUE(state.hamlogEcho);
  // The relayed value is kept, not the text the link rewrote.
  EXPECT_EQ(state.lastFreq[kSourceHamlog], "7.074000");
  EXPECT_THAT(hamlogLink.kmwpc, ElementsAre("7.074000 USB"));

  // HAMLOG reports the value back in its own formatting: taken over, not relayed.
  hamlogLink.answers.emplace_back("7.0740", "USB");
  RunTick(cycle);
  // The flag covers a single report. From here on HAMLOG is compared with the stored "7.0740", so
  // its own spelling is what later reports must match.
  EXPECT_FALSE(state.hamlogEcho);
  EXPECT_EQ(state.lastFreq[kSourceHamlog], "7.0740");
  EXPECT_EQ(dialects.sent.size(), 1u);

  // The same again is no news either; a real change in HAMLOG is.
  hamlogLink.answers.emplace_back("7.0740", "USB");
  hamlogLink.answers.emplace_back("10.120000", "CW");
  RunTick(cycle);
  EXPECT_EQ(dialects.sent.size(), 1u);
  RunTick(cycle);
  // This is the whole history of four ticks: one call from the rig's report, none from the echo or
  // its repeat, then two from HAMLOG's change, which also goes to the read rig.
  EXPECT_THAT(dialects.sent, ElementsAre(Sent{1, "7.074000", "USB", true, true},
                                         Sent{0, "10.120000", "CW", true, true},
                                         Sent{1, "10.120000", "CW", true, true}));
  EXPECT_EQ(hamlogLink.writes.size(), 1u);  // never written back what it reported
  EXPECT_THAT(hamlogLink.kmwpc.back(), "10.120000 CW");
}

// With modeOff the mode is dropped before the comparison. An answer holding only a mode is
// therefore no news, and one with a frequency is relayed with an empty mode and a clear mode flag.
TEST_F(PollCycleTest, ModeOffKeepsHamlogModeOutOfTheNews) {
  UseRig(0, kKindIcom);
  hamlog.use = hamlog.read = hamlog.modeOff = true;
  hamlogLink.answers.emplace_back("", "CW");
  RunTick(cycle);
  EXPECT_THAT(dialects.sent, IsEmpty());
  hamlogLink.answers.emplace_back("3.550000", "CW");
  RunTick(cycle);
  EXPECT_THAT(dialects.sent, ElementsAre(Sent{0, "3.550000", "", true, false}));
}

// The rig and HAMLOG steps of a tick share the same text. The rig's 7.000000 equals its own last
// value and is passed over, but it is still there when HAMLOG leaves the text alone, and against
// HAMLOG's 3.500000 it counts as news from HAMLOG.
TEST_F(PollCycleTest, HamlogNotFoundSeesWhatTheReadRigLeft) {
  UseRig(0, kKindIcom, true);
  UseRig(1, kKindIcom);
  hamlog.use = hamlog.read = true;
  state.lastFreq[0] = "7.000000";
  state.lastFreq[kSourceHamlog] = "3.500000";
  RigReports(0, "7.000000", "");  // the rig repeats itself: no news from it
  RunTick(cycle);
  // HAMLOG leaves the rig's text in place, and it differs from HAMLOG's own last value.
  EXPECT_EQ(state.lastFreq[kSourceHamlog], "7.000000");
  // Rig 0 already holds this frequency, yet SendPort is still called for it with both flags false.
  // A dialect has to cope with a call in which nothing changed.
  EXPECT_THAT(dialects.sent, ElementsAre(Sent{0, "7.000000", "", false, false},
                                         Sent{1, "7.000000", "", true, false}));
}

struct EmptyCase {
  const char* name;
  const char* rigFreq;
  const char* rigMode;
  const char* hamlogFreq;
  const char* hamlogMode;
  const char* panelFreq;
  const char* panelMode;
};

class EmptyText : public PollCycleTest, public ::testing::WithParamInterface<EmptyCase> {};

// The slots are seeded with 7.0 and CW so that an empty text differs from the stored value in each
// comparison. A plain "not equal" test would report news here; emptiness has to be ruled out as
// well.
TEST_P(EmptyText, IsNeverNews) {
  const EmptyCase& c = GetParam();
  UseRig(0, kKindIcom, true);
  UseRig(1, kKindIcom);
  hamlog.use = hamlog.read = true;
  state.lastFreq = {"7.0", "7.0", "7.0", "7.0", "7.0"};
  state.lastMode = {"CW", "CW", "CW", "CW", "CW"};
  RigReports(0, c.rigFreq, c.rigMode);
  hamlogLink.answers.emplace_back(c.hamlogFreq, c.hamlogMode);
  state.currentFreq = c.panelFreq;
  state.currentMode = c.panelMode;

  RunTick(cycle);

  EXPECT_THAT(dialects.sent, IsEmpty());
  EXPECT_THAT(clock.sleeps, IsEmpty());
  // Empty text must not overwrite a stored value either, or the next real report of 7.0 would look
  // like a change.
  EXPECT_THAT(state.lastFreq, ::testing::Each(std::string("7.0")));
}

// BlankPanel shows that tabs, carriage returns and line feeds are trimmed like blanks, leaving
// nothing. Unchanged covers the other quiet case, where text is present but equals the last value.
INSTANTIATE_TEST_SUITE_P(Sources, EmptyText,
                         ::testing::Values(EmptyCase{"AllEmpty", "", "", "", "", "", ""},
                                           EmptyCase{"BlankPanel", "", "", "", "", " \t ", "\r\n"},
                                           EmptyCase{"Unchanged", "7.0", "CW", "7.0", "", "7.0", "CW"}),
                         [](const auto& info) { return std::string(info.param.name); });

// UpdatePollTimer works out from the rows and the HAMLOG settings whether polling is needed, so it
// has to be called after a use flag changes. Its argument is the slot whose receive state is reset
// when polling stops.
TEST_F(PollCycleTest, PollTimerRunsWhileAnythingIsInUse) {
  UseRig(1, kKindIcom);
  cycle.UpdatePollTimer(1);
  ASSERT_TRUE(timers.IsRunning(kPollTimerId));
  EXPECT_EQ(timers.timers[kPollTimerId].period, std::chrono::milliseconds(5));
  EXPECT_TRUE(state.pollTimerOn);
  cycle.UpdatePollTimer(1);  // re-evaluated: stopped and started again
  EXPECT_EQ(timers.starts[kPollTimerId], 2);
  EXPECT_EQ(timers.kills[kPollTimerId], 1);

  rows[1].use = false;
  hamlog.use = true;  // HAMLOG alone keeps it running
  cycle.UpdatePollTimer(1);
  EXPECT_TRUE(timers.IsRunning(kPollTimerId));
  // While the timer is restarted or kept, no receive state is reset; this happens only in the call
  // that finds nothing in use.
  EXPECT_THAT(dialects.resets, IsEmpty());

  hamlog.use = false;
  cycle.UpdatePollTimer(1);
  EXPECT_FALSE(timers.IsRunning(kPollTimerId));
  EXPECT_FALSE(state.pollTimerOn);
  EXPECT_THAT(dialects.resets, ElementsAre(1));
}

// A tick that arrives while pageBusy is set is dropped, not saved up: after the page is free
// again, one firing gives exactly one read.
TEST_F(PollCycleTest, TicksAreSkippedWhileThePageIsBusy) {
  UseRig(0, kKindIcom, true);
  cycle.UpdatePollTimer(0);
  state.pageBusy = true;
  timers.Fire(kPollTimerId);
  EXPECT_THAT(dialects.received, IsEmpty());
  cycle.OnTimer(kPollTimerId + 1);
  EXPECT_THAT(dialects.received, IsEmpty());
  state.pageBusy = false;
  timers.Fire(kPollTimerId);
  EXPECT_THAT(dialects.received, ElementsAre(0));
}

// The inner block ends the cycle's life while the timer is running, so the destructor has to stop
// it. A timer left behind could fire for an object that no longer exists.
TEST_F(PollCycleTest, DestroyedCycleLeavesNoTimerBehind) {
  UseRig(0, kKindIcom);
  {
    PollCycle shortLived{Links(dialects, panel, hamlogLink)};
    shortLived.UpdatePollTimer(0);
    ASSERT_TRUE(timers.IsRunning(kPollTimerId));
  }
  EXPECT_FALSE(timers.IsRunning(kPollTimerId));
}

// Turns the tuning queries into plain fields, so that a case can set contradictory inputs together
// and show which one takes precedence.
class TuningPanel final : public IdlePanelLink {
 public:
  bool dragging = false, up = false, down = false, scan = false;
  int dragSteps = 0, scanDirection = 0;
  bool Dragging() const override { return dragging; }
  int LastDragSteps() const override { return dragSteps; }
  bool UpRepeat() const override { return up; }
  bool DownRepeat() const override { return down; }
  bool ScanRunning() const override { return scan; }
  int ScanDirection() const override { return scanDirection; }
};

struct TuneCase {
  const char* name;
  int kind;
  bool dragging;
  int dragSteps;
  bool up, down, scan;
  int scanDirection;
  int expected;
};

class TuneDirection : public ::testing::TestWithParam<TuneCase> {};

// Expected values are 0 for no tuning, 1 for up and 2 for down. The rig kind is checked first,
// then dragging, up repeat, down repeat and finally the scan; the first active source decides and
// later ones are not consulted.
TEST_P(TuneDirection, FollowsTheFirstActiveTuningSource) {
  const TuneCase& c = GetParam();
  TuningPanel p;
  p.dragging = c.dragging;
  p.dragSteps = c.dragSteps;
  p.up = c.up;
  p.down = c.down;
  p.scan = c.scan;
  p.scanDirection = c.scanDirection;
  EXPECT_EQ(TuneDirectionFor(c.kind, p), c.expected);
}

// DragStillHidesRepeat is the subtle case: a drag with zero steps still counts as active, so the
// held up button is ignored and the result is 0. In Down, the repeat wins over a scan running
// upwards, giving 2 rather than 1.
INSTANTIATE_TEST_SUITE_P(
    Panel, TuneDirection,
    ::testing::Values(TuneCase{"IcomNeverTunes", kKindIcom, true, 3, true, false, false, 0, 0},
                      TuneCase{"Yaesu1NeverTunes", kKindYaesu1, false, 0, true, false, false, 0, 0},
                      TuneCase{"DragUp", kKindYaesu3, true, 2, false, true, false, 0, 1},
                      TuneCase{"DragDown", kKindYaesu2, true, -1, true, false, false, 0, 2},
                      TuneCase{"DragStillHidesRepeat", kKindYaesu3, true, 0, true, false, false, 0, 0},
                      TuneCase{"UpBeforeDown", kKindYaesu3, false, 0, true, true, false, 0, 1},
                      TuneCase{"Down", kKindYaesu2, false, 0, false, true, true, 1, 2},
                      TuneCase{"ScanDown", kKindYaesu3, false, 0, false, false, true, -1, 2},
                      TuneCase{"ScanDirectionIgnoredWhenStopped", kKindYaesu3, false, 0, false, false, false, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PollCycleTest, ReadRigIsToldTheTuningDirectionBeforeItIsRead) {
  // The probe samples tuneDirection inside ReceivePort, through a reference to the live state.
  // Checking the state after the tick would not prove that the direction was set before the rig
  // was read.
  class Probe final : public IRigDialects {
   public:
    explicit Probe(const RigLinkState& s) : m_s(s) {}
    Task ReceivePort(int, std::string&, std::string&) override {
      seen.push_back(m_s.tuneDirection);
      co_return;
    }
    Task SendPort(int, std::string, std::string, bool, bool) override { co_return; }
    Task AskState(int) override { co_return; }
    int RxCount(int) const override { return 0; }
    void ResetReceive(int) override {}
    std::vector<int> seen;

   private:
    const RigLinkState& m_s;
  } probe(state);
  TuningPanel p;
  p.up = true;
  PollCycle c{Links(probe, p, hamlogLink)};
  UseRig(0, kKindYaesu3, true);
  RunTick(c);
  // The up button stays held, but the kind no longer tunes. The second sample must be 0, which
  // shows that the direction is worked out afresh for each read and the earlier 1 does not linger.
  rows[0].kind = kKindIcom;
  RunTick(c);
  EXPECT_THAT(probe.seen, ElementsAre(1, 0));
}

}  // namespace
}  // namespace tavro

namespace tavro {
namespace {

// The values are changed after the environment is built, so the expectations hold only if it reads
// through to the rows, state and panel it was given instead of keeping copies from construction.
TEST(RigLinkEnvironmentTest, ShowsTheDialectsTheLiveLinkState) {
  std::array<RigRow, kRigCount> rows{};
  RigLinkState state;
  IdlePanelLink panel;
  RigLinkEnvironment env(rows, state, panel);
  rows[2].digits = "8";
  state.lastMode[kSourcePanel] = "AM";
  state.tuneDirection = 2;
  panel.display = "   14.074000";
  EXPECT_EQ(env.Row(2).digits, "8");
  EXPECT_FALSE(env.Row(3).use);  // the external port is never a rig in use
  EXPECT_EQ(env.PanelLastMode(), "AM");
  EXPECT_EQ(env.TuneDirection(), 2);
  // The display text comes through with its leading blanks; here, unlike in a panel request,
  // nothing is trimmed.
  EXPECT_EQ(env.PanelDisplayText(), "   14.074000");
}

}  // namespace
}  // namespace tavro
