// Rigs whose device goes away and comes back: the rig-control page on real port slots, each rig a
// pseudo-terminal reached through a link as /dev/serial/by-id names are, pulled by closing the
// terminal and removing the link. Timers, clock and the read rig's watch are fakes, so every
// health round and poll tick is the test's own.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/scratch_folder.h"
#include "protocols/civ.h"
#include "protocols/mode_table.h"
#include "riglink/rig_page.h"
#include "support/fakes.h"
#include "support/memory_profile.h"
#include "support/pty.h"

namespace tavro {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using ::testing::StartsWith;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::PseudoTerminal;

constexpr civ::Addresses kIcom{0x6E, 0x50};

// An ICOM rig's own reports: frequency (cmd 00) and mode (cmd 01).
Bytes FreqReport(double freqMHz) {
  Bytes frame = *civ::BuildFrequencyFrame(freqMHz, kIcom, /*trxSend=*/true);
  return frame;
}
Bytes UsbReport() { return {0xFE, 0xFE, 0x00, 0x6E, 0x01, 0x01, 0xFD}; }

Bytes Join(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// What an ICOM follower is sent for a frequency and mode.
Bytes FollowerFrames(double freqMHz, const std::string& mode) {
  Bytes out;
  if (!mode.empty()) {
    // A rig with data modes (the default) also gets the data flag, which goes to it addressed.
    const auto form = IcomSendFormFor(mode, freqMHz, true);
    out = civ::BuildModeFrame(form->code, kIcom, true);
    if (form->data) out = Join(out, civ::BuildDataModeFrame(*form->data, kIcom));
  }
  return Join(out, *civ::BuildFrequencyFrame(freqMHz, kIcom, true));
}

// A radio on a USB adapter: unplugging closes its terminal and removes its link.
class PluggableRig {
 public:
  explicit PluggableRig(std::string link) : m_link(std::move(link)) { Plug(); }
  ~PluggableRig() { ::unlink(m_at.c_str()); }

  void Plug(const std::string& at = {}) {
    m_pty = std::make_unique<PseudoTerminal>();
    m_at = at.empty() ? m_link : at;
    ::unlink(m_at.c_str());
    ASSERT_EQ(::symlink(m_pty->DevicePath().c_str(), m_at.c_str()), 0);
  }
  void Unplug() {
    ::unlink(m_at.c_str());
    m_pty.reset();
  }
  PseudoTerminal& Pty() { return *m_pty; }
  const std::string& Link() const { return m_link; }

  void Say(const Bytes& bytes) {
    ASSERT_TRUE(m_pty->Send(bytes));
    ASSERT_TRUE(m_pty->WaitUntilWaiting(static_cast<int>(bytes.size())));
  }
  // What the program sent, `count` bytes expected.
  Bytes Heard(std::size_t count) { return m_pty->Receive(count); }
  // The program sent nothing beyond what was heard.
  bool Quiet() { return m_pty->NothingMoreSent(); }

 private:
  std::string m_link;
  std::string m_at;
  std::unique_ptr<PseudoTerminal> m_pty;
};

class ScanningPanel final : public IdlePanelLink {
 public:
  bool scan = false;
  bool ScanRunning() const override { return scan; }
};

class NoTitle final : public ITitleSink {
 public:
  void ShowModeAndFrequency(const std::string&, const std::string&) override {}
};

// ICOM Rig 1 read on COM1, ICOM Rig 2 and Rig 3 following on COM2 and COM3.
class PortHealthTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int r = 0; r < kRigCount; ++r) {
      const std::string n = std::to_string(r + 1);
      rigs.push_back(std::make_unique<PluggableRig>(folder.File("rig" + n)));
      profile.Set("Ports", "COM" + n, rigs.back()->Link());
      profile.Set("Rig" + n, "Use", "1");
      profile.Set("Rig" + n, "Read", r == 0 ? "1" : "0");
      profile.Set("Rig" + n, "Maker", "0");
      profile.Set("Rig" + n, "Com", std::to_string(r));
    }
    page.Initialize(profile);
    page.Health()->SetNoticeListener([this](const PortNotice& n) { notices.push_back(PortNoticeText(n)); });
    ASSERT_TRUE(Tick());  // the first tick after the opens; then the cycle sleeps on Rig 1
    ASSERT_TRUE(watch.Watching());
  }
  void TearDown() override { page.Destroy(profile); }

  PluggableRig& Rig(int r) { return *rigs.at(static_cast<std::size_t>(r)); }
  // A tick, with its protocol pauses run out as the event loop would.
  bool Tick() {
    const bool fired = timers.Fire(kPollTimerId);
    RunPauses();
    return fired;
  }
  void RunPauses() {
    for (int guard = 0; guard < 100 && timers.IsRunning(kPauseTimerId); ++guard) timers.Fire(kPauseTimerId);
  }
  void HealthRound() { ASSERT_TRUE(timers.Fire(kPortHealthTimerId)); }
  // The read rig reports; its report is taken in as the event loop would.
  void Report(const Bytes& bytes) {
    Rig(0).Say(bytes);
    if (watch.Watching()) {
      watch.Fire();
      RunPauses();
    } else {
      Tick();
    }
  }
  void Request(const std::string& freq) {
    page.State().currentFreq = freq;
    page.State().RequestChange();
    Tick();
  }
  PortState StateOf(int r) const { return page.Health()->State(r); }
  std::string Lost(int r, const std::string& reason) {
    return "Rig" + std::to_string(r + 1) + ": COM" + std::to_string(r + 1) + " lost (" + Rig(r).Link() + ": " +
           reason + ")";
  }

  testing::ScratchFolder folder;
  std::vector<std::unique_ptr<PluggableRig>> rigs;
  testing::MemoryProfile profile;
  testing::RecordingMessageBox box;
  testing::FakeClock clock;
  testing::FakeTimers timers;
  testing::FakeReadableWatch watch;
  ScanningPanel panel;
  AbsentHamlogLink hamlog;
  NoTitle title;
  CForm1Dlg page{RigPageServices{box, clock, timers, panel, hamlog, title, {}, {}, &watch}};
  std::vector<std::string> notices;
};

TEST_F(PortHealthTest, IdleFollowerIsLostOnceRetriedQuietlyAndBackOnTheCurrentFrequencyAndMode) {
  Report(Join(FreqReport(14.074), UsbReport()));
  const std::string mode = page.State().currentMode;
  ASSERT_FALSE(mode.empty());
  const Bytes first = FollowerFrames(14.074, mode);
  ASSERT_EQ(Rig(1).Heard(first.size()), first);
  ASSERT_EQ(Rig(2).Heard(first.size()), first);

  Rig(1).Unplug();
  HealthRound();
  EXPECT_THAT(notices, ElementsAre(Lost(1, "the device hung up")));
  EXPECT_EQ(StateOf(1), PortState::Lost);
  EXPECT_TRUE(page.Row(1).use);  // the operator's setting stays
  for (int i = 0; i < 3; ++i) HealthRound();
  EXPECT_EQ(notices.size(), 1u);

  // The others go on; the lost rig misses the change.
  Report(FreqReport(7.1));
  const Bytes change = FollowerFrames(7.1, "");
  EXPECT_EQ(Rig(2).Heard(change.size()), change);

  Rig(1).Plug();
  HealthRound();
  EXPECT_THAT(notices, ElementsAre(Lost(1, "the device hung up"), "Rig2: COM2 back"));
  EXPECT_EQ(StateOf(1), PortState::Open);
  // Brought up to date at once, with both values, though neither changed since its return.
  ASSERT_TRUE(timers.IsRunning(kPollTimerId));
  Tick();
  const Bytes catchUp = FollowerFrames(7.1, mode);
  EXPECT_EQ(Rig(1).Heard(catchUp.size()), catchUp);
  EXPECT_TRUE(Rig(1).Quiet());
  EXPECT_TRUE(Rig(2).Quiet());  // the others are not sent it again

  // ... and from then on follows as before.
  Report(FreqReport(7.2));
  EXPECT_EQ(Rig(1).Heard(11), FollowerFrames(7.2, ""));
  EXPECT_THAT(box.messages, IsEmpty());
}

TEST_F(PortHealthTest, FollowerPulledDuringAWriteIsLostOnceAndTheOthersGetTheChange) {
  Rig(1).Unplug();
  Report(FreqReport(14.074));
  EXPECT_THAT(notices, ElementsAre(Lost(1, std::strerror(EIO))));
  EXPECT_EQ(Rig(2).Heard(11), FollowerFrames(14.074, ""));
  Report(FreqReport(14.075));
  EXPECT_EQ(Rig(2).Heard(11), FollowerFrames(14.075, ""));
  EXPECT_EQ(notices.size(), 1u);
  EXPECT_EQ(StateOf(1), PortState::Lost);
  EXPECT_THAT(box.messages, IsEmpty());
}

TEST_F(PortHealthTest, FollowerPulledDuringAScanRejoinsOnTheScansCurrentStep) {
  panel.scan = true;
  auto step = [&](int i) {
    char text[16];
    std::snprintf(text, sizeof text, "%.6f", 7.0 + 0.01 * i);
    Request(text);
    return 7.0 + 0.01 * i;
  };
  for (int i = 0; i < 3; ++i) {
    const Bytes frame = FollowerFrames(step(i), "");
    EXPECT_EQ(Rig(1).Heard(11), frame) << i;
    EXPECT_EQ(Rig(2).Heard(11), frame) << i;
  }
  Rig(1).Unplug();
  for (int i = 3; i < 6; ++i) EXPECT_EQ(Rig(2).Heard(11), FollowerFrames(step(i), "")) << i;
  EXPECT_THAT(notices, ElementsAre(Lost(1, std::strerror(EIO))));

  Rig(1).Plug();
  HealthRound();
  // The scan's next step reaches it once, as the catch-up; the steps after that as before.
  for (int i = 6; i < 9; ++i) EXPECT_EQ(Rig(1).Heard(11), FollowerFrames(step(i), "")) << i;
  EXPECT_TRUE(Rig(1).Quiet());
  EXPECT_EQ(notices.size(), 2u);
}

TEST_F(PortHealthTest, ReadRigLostAndBackIsAskedAndReadAgain) {
  Report(FreqReport(14.074));
  ASSERT_EQ(Rig(1).Heard(11), FollowerFrames(14.074, ""));
  int openHandleWhenUnwatched = -1;
  watch.onStop = [&](DeviceHandle handle) { openHandleWhenUnwatched = ::fcntl(static_cast<int>(handle), F_GETFD); };

  Rig(0).Unplug();
  ASSERT_TRUE(watch.Fire());  // a hung-up line reads as readable
  EXPECT_THAT(notices, ElementsAre(Lost(0, "the device hung up")));
  EXPECT_NE(openHandleWhenUnwatched, -1);  // the watch ended before the device was closed
  EXPECT_FALSE(watch.Watching());
  EXPECT_FALSE(timers.IsRunning(kPollTimerId));  // nothing left to poll: the cycle sleeps

  // While it is away the panel moves the followers, and the link forgets nothing of the rig.
  Request("21.074000");
  EXPECT_EQ(Rig(1).Heard(11), FollowerFrames(21.074, ""));

  Rig(0).Plug();
  HealthRound();
  EXPECT_EQ(notices.back(), "Rig1: COM1 back");
  Tick();
  const Bytes ask{0xFE, 0xFE, 0x6E, 0x50, 0x03, 0xFD, 0xFE, 0xFE, 0x6E, 0x50, 0x04, 0xFD};
  EXPECT_EQ(Rig(0).Heard(ask.size()), ask);
  // The radio still shows what it showed before: that is news again, and the followers follow.
  Report(FreqReport(14.074));
  EXPECT_EQ(Rig(1).Heard(11), FollowerFrames(14.074, ""));
  EXPECT_TRUE(watch.Watching());  // and the new device is watched
}

TEST_F(PortHealthTest, DeviceBackUnderAnotherNameStaysLostUntilTheNameReturns) {
  Rig(2).Unplug();
  HealthRound();
  Rig(2).Plug(folder.File("rig3-renumbered"));
  for (int i = 0; i < 3; ++i) HealthRound();
  EXPECT_THAT(notices, ElementsAre(Lost(2, "the device hung up")));
  EXPECT_EQ(StateOf(2), PortState::Lost);
  EXPECT_THAT(box.messages, IsEmpty());

  ASSERT_EQ(::rename(folder.File("rig3-renumbered").c_str(), Rig(2).Link().c_str()), 0);
  HealthRound();
  EXPECT_EQ(notices.back(), "Rig3: COM3 back");

  // Taken out of use, a rig is closed, not lost, and no longer tried.
  Rig(2).Unplug();
  HealthRound();
  page.Row(2).use = false;
  page.OnUseClicked(2);
  EXPECT_EQ(StateOf(2), PortState::Closed);
  Rig(2).Plug();
  HealthRound();
  EXPECT_EQ(StateOf(2), PortState::Closed);
  EXPECT_EQ(notices.size(), 3u);
}

// Regression: a port that another program (a logger that opened the radio's port itself) holds
// was shown only as lost.
TEST_F(PortHealthTest, PortHeldByAnotherProgramIsToldOnceAsHeldAndBackWhenFreed) {
  Rig(2).Unplug();
  HealthRound();
  Rig(2).Plug();
  const int other = ::open(Rig(2).Link().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);  // as this program itself claims a port
  for (int i = 0; i < 3; ++i) HealthRound();
  EXPECT_THAT(notices, ElementsAre(Lost(2, "the device hung up"),
                                   "Rig3: COM3 lost: another program holds " + Rig(2).Link()));
  EXPECT_EQ(StateOf(2), PortState::Lost);
  EXPECT_EQ(page.Health()->Text(2).substr(0, 31), "lost (another program holds it)");
  ::close(other);
  HealthRound();
  EXPECT_EQ(notices.back(), "Rig3: COM3 back");
  EXPECT_THAT(page.Health()->Text(2), StartsWith("open"));
  EXPECT_THAT(box.messages, IsEmpty());
}

// Regression: a read rig that never answered, or stopped, was shown only by its row's time.
TEST_F(PortHealthTest, ReadRigThatDoesNotAnswerIsToldOnceAndAgainWhenItSpeaks) {
  for (int i = 0; i < 4; ++i) {
    clock.Advance(1s);
    HealthRound();
  }
  EXPECT_THAT(notices, IsEmpty());
  clock.Advance(1s);
  HealthRound();  // five seconds since its port opened and it was asked
  for (int i = 0; i < 5; ++i) {
    clock.Advance(1s);
    HealthRound();
  }
  EXPECT_THAT(notices, ElementsAre("Rig1: COM1 open, but the rig has not answered for 5 s"));
  EXPECT_EQ(page.Health()->Text(0), "open, not answering, nothing heard yet");
  Report(FreqReport(14.074));
  HealthRound();
  EXPECT_EQ(notices.back(), "Rig1: COM1 answers again");
  // An ICOM rig that has answered reports only when its dial moves: its quiet is no silence, and
  // the followers, never read, are never told.
  for (int i = 0; i < 10; ++i) {
    clock.Advance(1s);
    HealthRound();
  }
  EXPECT_EQ(notices.size(), 2u);
}

TEST(LinkHealthTextTest, StateAndTimeSinceHeard) {
  using std::chrono::seconds;
  struct Case {
    PortState state;
    std::optional<std::chrono::steady_clock::duration> since;
    const char* text;
  } cases[] = {
      {PortState::Open, std::nullopt, "open, nothing heard yet"},
      {PortState::Open, seconds(0), "open, heard 0 s ago"},
      {PortState::Open, seconds(99), "open, heard 99 s ago"},
      {PortState::Lost, seconds(150), "lost, heard 2 min ago"},
      {PortState::Lost, std::nullopt, "lost"},
      {PortState::Open, seconds(7200), "open, heard 2 h ago"},
      {PortState::Closed, seconds(3), "closed"},
  };
  for (const Case& c : cases) EXPECT_EQ(LinkHealthText(c.state, c.since), c.text);
}

TEST_F(PortHealthTest, RowsTellWhenTheirRigLastSaidAnything) {
  HealthRound();
  EXPECT_EQ(page.Health()->StatusLine(),
            "Rig1 COM1 open, nothing heard yet; Rig2 COM2 open, nothing heard yet; Rig3 COM3 open, nothing heard yet");
  Report(FreqReport(14.074));
  Rig(2).Say({0xFE});  // a follower's own chatter counts too, though nobody reads it
  HealthRound();
  clock.Advance(3s);
  HealthRound();  // nothing new: the time keeps counting
  EXPECT_EQ(page.Health()->Text(0), "open, heard 3 s ago");
  EXPECT_EQ(page.Health()->Text(1), "open, nothing heard yet");
  EXPECT_EQ(page.Health()->Text(2), "open, heard 3 s ago");
  Rig(0).Unplug();
  HealthRound();
  EXPECT_EQ(page.Health()->Text(0), "lost, heard 3 s ago");
  page.Row(0).use = false;
  page.OnUseClicked(0);
  EXPECT_EQ(page.Health()->Text(0), "closed");
}

}  // namespace
}  // namespace tavro
