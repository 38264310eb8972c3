// The client side of Hamlib's network protocol: what goes out, how answers are paired with what
// was asked, and the Hamlib dialect on a fake port with a fake clock.

#include "protocols/hamlib_net.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocols/rig_dialects.h"
#include "protocols/rig_kinds.h"
#include "support/fake_port.h"
#include "support/fakes.h"

namespace tavro {
namespace {

using namespace std::chrono_literals;
using hamlib::Owed;

TEST(HamlibCommands, BuildWholeHertzAndRefuseWhatHasNoField) {
  EXPECT_EQ(hamlib::BuildSetFrequency(14.074), "F 14074000\n");
  EXPECT_EQ(hamlib::BuildSetFrequency(7.0000004), "F 7000000\n");
  EXPECT_EQ(hamlib::BuildSetFrequency(0.0), "F 0\n");
  EXPECT_EQ(hamlib::BuildSetFrequency(10368.1), "F 10368100000\n");  // beyond 32 bits of hertz
  EXPECT_FALSE(hamlib::BuildSetFrequency(-0.001));
  EXPECT_FALSE(hamlib::BuildSetFrequency(hamlib::kMaxFrequencyMHz));
  EXPECT_EQ(hamlib::BuildSetMode("USB", 14.0), "M USB 0\n");
  EXPECT_EQ(hamlib::BuildSetMode("CW-R", 7.0), "M CWR 0\n");
  // The frequency picks the sideband for plain SSB: LSB at 7 MHz, USB at 14 MHz.
  EXPECT_EQ(hamlib::BuildSetMode("SSB", 7.0), "M LSB 0\n");
  EXPECT_EQ(hamlib::BuildSetMode("SSB", 14.0), "M USB 0\n");
  EXPECT_FALSE(hamlib::BuildSetMode("NOSUCH", 14.0));
  EXPECT_FALSE(hamlib::BuildSetMode("", 14.0));
}

TEST(HamlibAnswers, FrequencyLinesBecomeTextsOfTenHertz) {
  struct Case {
    const char* line;
    const char* text;  // null: not a frequency
  };
  // The 1 Hz digit is cut, not rounded: 7074005 gives 7.074000, where rounding would give
  // 7.074010. A fraction or blanks around the number are accepted; an exponent, a minus sign or a
  // report line is not.
  const Case cases[] = {{"14074000", "14.074000"}, {"14074000.000000", "14.074000"}, {"7074005", "7.074000"},
                        {" 145000000 ", "145.000000"}, {"10368100000", "10368.100000"}, {"0", "0.000000"},
                        {"USB", nullptr}, {"", nullptr}, {"-5", nullptr}, {"RPRT 0", nullptr}, {"1e99", nullptr}};
  for (const Case& c : cases) {
    const auto text = hamlib::FrequencyText(c.line);
    if (c.text) {
      EXPECT_EQ(text, std::string(c.text)) << c.line;
    } else {
      EXPECT_FALSE(text) << c.line;
    }
  }
}

// What went into one run of FeedReader and what came out. modeSeen tells a mode with no name here
// from no mode at all, since both leave `mode` empty.
struct Feed {
  std::vector<Owed> owed;
  std::string stream;
  std::string freq;  // the last frequency decoded, empty for none
  std::string mode;  // the last mode decoded ("" also for a mode with no name here)
  bool modeSeen;
  std::size_t owedAfter;
};

Feed FeedReader(std::vector<Owed> owed, std::string stream, std::size_t chunk) {
  hamlib::ReplyReader reader;
  for (Owed o : owed) EXPECT_TRUE(reader.Expect(o));
  Feed f{owed, stream, "", "", false, 0};
  for (std::size_t at = 0; at < stream.size(); at += chunk) {
    for (char c : stream.substr(at, chunk)) {
      // Take gives a result for each byte, empty until an answer is recognised, so a field is
      // copied only when set; otherwise the next byte would wipe it.
      const Decoded d = reader.Take(static_cast<std::uint8_t>(c));
      if (d.freq) f.freq = *d.freq;
      if (d.mode) {
        f.mode = *d.mode;
        f.modeSeen = true;
      }
    }
  }
  f.owedAfter = reader.OwedCount();
  return f;
}

TEST(HamlibReplyReader, PairsAnswersWithWhatWasAskedWhateverTheReadsSplit) {
  const Owed F = Owed::kFrequency, M = Owed::kMode, A = Owed::kAck;
  struct Case {
    const char* what;
    std::vector<Owed> owed;
    std::string stream;
    const char* freq;
    const char* mode;
    bool modeSeen;
    std::size_t owedAfter;
  };
  // A frequency answer is one line and a mode answer two, the name and the passband. In the failed
  // get, "RPRT -11" settles F alone, so "AM" and "6000" still go to M; a stale "RPRT 0" settles
  // nothing and F keeps waiting. In the half answer F is settled and M is not, which leaves one
  // owed.
  const Case cases[] = {
      {"a poll", {F, M}, "14074000\nUSB\n2400\n", "14.074000", "USB", true, 0},
      {"CR LF lines", {F, M}, "14074000\r\nCWR\r\n500\r\n", "14.074000", "CW-R", true, 0},
      {"a set between polls", {F, M, A, F, M}, "7000000\nLSB\n2400\nRPRT 0\n7100000\nFM\n15000\n", "7.100000", "FM",
       true, 0},
      {"a failed get is answered by its report alone", {F, M}, "RPRT -11\nAM\n6000\n", "", "AM", true, 0},
      {"a stale success report is no answer to a get", {F, M}, "RPRT 0\n3573000\nPKTUSB\n3000\n", "3.573000", "PKT-U",
       true, 0},
      {"a mode this program has no name for", {F, M}, "14074000\nSAM\n5000\n", "14.074000", "", true, 0},
      {"half an answer waits for the rest", {F, M}, "14074000\nUS", "14.074000", "", false, 1},
      {"garbage longer than any answer takes its place", {F, M}, std::string(200, 'x') + "\nUSB\n2400\n",
       "", "USB", true, 0},
      {"a line nobody asked for", {}, "14074000\n", "", "", false, 0},
      {"an answer where a report was owed is not taken", {A, F}, "USB\n7000000\n", "7.000000", "", false, 0},
  };
  for (const Case& c : cases) {
    for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{1000}}) {
      const Feed f = FeedReader(c.owed, c.stream, chunk);
      EXPECT_EQ(f.freq, c.freq) << c.what << ", reads of " << chunk;
      EXPECT_EQ(f.mode, c.mode) << c.what << ", reads of " << chunk;
      EXPECT_EQ(f.modeSeen, c.modeSeen) << c.what << ", reads of " << chunk;
      EXPECT_EQ(f.owedAfter, c.owedAfter) << c.what << ", reads of " << chunk;
    }
  }
}

TEST(HamlibReplyReader, OwesNoMoreThanItsBoundAndForgetsOnReset) {
  hamlib::ReplyReader reader;
  for (std::size_t i = 0; i < hamlib::kMaxOwed; ++i) ASSERT_TRUE(reader.Expect(Owed::kAck));
  // A refused Expect must queue nothing: OwesPoll stays false because only reports are owed.
  EXPECT_FALSE(reader.Expect(Owed::kFrequency));
  EXPECT_FALSE(reader.OwesPoll());
  for (char c : std::string("1420")) reader.Take(static_cast<std::uint8_t>(c));
  // Reset has to drop the half line as well as the answers owed. With "1420" kept, the next line
  // would read as 14207000000.
  reader.Reset();
  EXPECT_FALSE(reader.Owes());
  ASSERT_TRUE(reader.Expect(Owed::kFrequency));
  Decoded d;
  // d keeps the result of the last byte alone, and the newline is the byte that completes the
  // answer.
  for (char c : std::string("7000000\n")) d = reader.Take(static_cast<std::uint8_t>(c));
  EXPECT_EQ(d.freq, std::string("7.000000"));  // nothing of the line before the reset is left
}

// The dialect on slot 0 (read) and slot 1 (following), each a Hamlib rig, on a fake clock.
class HamlibDialectTest : public ::testing::Test {
 protected:
  HamlibDialectTest() {
    env.clock = &clock;
    for (int s : {0, 1}) {
      env.rows[static_cast<std::size_t>(s)].use = true;
      env.rows[static_cast<std::size_t>(s)].kind = kKindHamlib;
    }
    env.rows[0].read = true;
  }
  struct Reading {
    std::string freq, mode;
  };
  // One receive pass for slot 0. ReceivePort fills r through references, and the task is expected
  // to finish inside Start, as NoPauses resumes at once.
  Reading Tick() {
    Reading r;
    Task t = dialects.ReceivePort(0, r.freq, r.mode);
    t.Start({});
    EXPECT_TRUE(t.Done());
    return r;
  }
  void Send(int slot, const std::string& freq, const std::string& mode) {
    // The two flags follow from the texts, so an empty text means that part is not sent.
    Task t = dialects.SendPort(slot, freq, mode, !freq.empty(), !mode.empty());
    t.Start({});
    EXPECT_TRUE(t.Done());
  }
  // Takes the text and then clears it, so each check sees only what was written since the previous
  // call.
  std::string Sent(int slot) {
    std::string text = port.WrittenText(slot);
    port.ClearWritten();
    return text;
  }

  testing::FakePort port;
  testing::FakeClock clock;
  struct NoPauses final : IPacer {
    // Resumes inside the call, so a pause takes no time and nothing is left for Cancel to stop.
    void After(std::chrono::milliseconds, std::function<void()> resume) override { resume(); }
    void Cancel() override {}
  } pacer;
  IdleRigEnvironment env;
  // Declared after port, pacer and env because it works on them: members are built in this order
  // and destroyed in reverse.
  RigDialects dialects{port, pacer, env};
};

TEST_F(HamlibDialectTest, AsksAtTheRowsIntervalAndNeverWhileAnAnswerIsOwed) {
  Tick();
  EXPECT_EQ(Sent(0), "f\nm\n");
  clock.Advance(500ms);  // a slow server: nothing has come back yet
  Tick();
  EXPECT_EQ(Sent(0), "");
  // The data ends inside the mode's name. The frequency comes out at once, and "US" is kept until
  // "B" arrives for the next pass.
  port.FeedText(0, "14074000\nUS");
  EXPECT_EQ(Tick().freq, "14.074000");
  port.FeedText(0, "B\n2400\n");
  const Reading r = Tick();
  EXPECT_EQ(r.mode, "USB");
  EXPECT_EQ(Sent(0), "f\nm\n");  // answered, and the interval has long passed
  // The answers must come first, or the silence at 99 ms would be due to what is owed and not to
  // the interval. The default interval is 100 ms: nothing at 99, a new poll at 100.
  port.FeedText(0, "14074000\nUSB\n2400\n");
  Tick();
  clock.Advance(99ms);
  Tick();
  EXPECT_EQ(Sent(0), "");
  clock.Advance(1ms);
  Tick();
  EXPECT_EQ(Sent(0), "f\nm\n");

  // A changed interval takes hold without a reset: silent at 249 ms, asking at 250.
  env.rows[0].netPollMs = 250;
  port.FeedText(0, "14074000\nUSB\n2400\n");
  Tick();
  clock.Advance(249ms);
  Tick();
  EXPECT_EQ(Sent(0), "");
  clock.Advance(1ms);
  Tick();
  EXPECT_EQ(Sent(0), "f\nm\n");
}

TEST_F(HamlibDialectTest, ReopenedConnectionOwesNothingAndIsAskedAtOnce) {
  Tick();
  EXPECT_EQ(Sent(0), "f\nm\n");
  // Two things would hold the next poll back: the answers owed and a clock that has not moved. The
  // reset has to clear both.
  dialects.ResetReceive(0);  // the port came back: the answers owed went with the old connection
  Tick();
  EXPECT_EQ(Sent(0), "f\nm\n");
  port.FeedText(0, "7000000\nLSB\n2400\n");
  const Reading r = Tick();
  EXPECT_EQ(r.freq, "7.000000");
  EXPECT_EQ(r.mode, "LSB");
}

TEST_F(HamlibDialectTest, FollowerGetsSetCommandsAndItsReportsAreDropped) {
  Send(1, "7.074000", "USB");
  EXPECT_EQ(Sent(1), "F 7074000\nM USB 0\n");
  port.FeedText(1, "RPRT 0\nRPRT 0\n");
  Send(1, "14.200000", "");
  EXPECT_EQ(Sent(1), "F 14200000\n");
  // The reports for the first two commands are taken off the line by the next send, as this test
  // runs no receive pass for the slot.
  EXPECT_EQ(port.Pending(1), 0u);
  env.rows[1].offsetOn = true;
  // The offset is subtracted on the way to the rig: 430.1 - 116 = 314.1 MHz.
  env.rows[1].offsetMHz = "116";
  Send(1, "430.100000", "");
  EXPECT_EQ(Sent(1), "F 314100000\n");
}

TEST_F(HamlibDialectTest, ReadRigSentAChangeStillPairsItsAnswers) {
  Tick();
  Sent(0);
  Send(0, "3.573000", "PKT-U");
  EXPECT_EQ(Sent(0), "F 3573000\nM PKTUSB 0\n");
  clock.Advance(100ms);
  // What is owed now is frequency, mode and two reports, in that order. The poll went out before
  // the change, so this pass still reads 7.000000; the new frequency comes with the next poll.
  port.FeedText(0, "7000000\nLSB\n2400\nRPRT 0\nRPRT 0\n");
  const Reading r = Tick();
  EXPECT_EQ(r.freq, "7.000000");
  EXPECT_EQ(r.mode, "LSB");
  EXPECT_EQ(Sent(0), "f\nm\n");
  port.FeedText(0, "3573000\nPKTUSB\n3000\n");
  const Reading next = Tick();
  EXPECT_EQ(next.freq, "3.573000");
  EXPECT_EQ(next.mode, "PKT-U");
}

TEST(HamlibKindRow, IsANetworkRowThatThePollCycleAsks) {
  const RigKindTraits& row = KindTraits(kKindHamlib);
  EXPECT_EQ(row.name, "Hamlib");
  EXPECT_EQ(row.transport, Transport::kNetwork);
  EXPECT_EQ(row.reports, Reports::kPolled);
  // Stops the test on a null pointer, since the lines below call through it.
  ASSERT_NE(row.dialect, nullptr);
  EXPECT_EQ(row.dialect->FrequencySkip(RigRow{}, -1.0), SendSkip::kNegative);
  EXPECT_EQ(row.dialect->FrequencySkip(RigRow{}, 2e6), SendSkip::kOutOfRange);
  EXPECT_FALSE(row.dialect->HasModeCode("NOSUCH", 7.0));
  EXPECT_EQ(KindTraits(kKindKenwood).name, "KENWOOD");
}

}  // namespace
}  // namespace tavro

namespace tavro {
namespace {

TEST(HamlibModelList, ReadsTheRadiosOfRigctlsListingByItsColumns) {
  // Only lines after the header whose first column is a number count as radios: the two log lines
  // are passed over and "bad" is dropped, which leaves four.
  const std::string listing =
      "initrigs4_dummy: _init called\n"
      " Rig #  Mfg                    Model                   Version         Status      Macro\n"
      "     1  Hamlib                 Dummy                   20221128.0      Stable      RIG_MODEL_DUMMY\n"
      "yaesu: initrigs4_yaesu called\n"
      "  3073  Icom                   IC-7300                 20221201.2      Stable      RIG_MODEL_IC7300\n"
      "  2028  Kenwood                TS-590SG                20221128.14     Stable      RIG_MODEL_TS590SG\n"
      "  1042  Yaesu                  FT-991                  20221128.0      Stable      RIG_MODEL_FT991\n"
      "  bad   Nobody                 Nothing                 1               Alpha       X\n";
  const auto models = hamlib::ParseModelList(listing);
  ASSERT_EQ(models.size(), 4u);
  EXPECT_EQ(models[0].number, 1);
  EXPECT_EQ(models[0].maker, "Hamlib");
  EXPECT_EQ(models[1].number, 3073);
  EXPECT_EQ(models[1].maker, "Icom");
  EXPECT_EQ(models[1].model, "IC-7300");
  EXPECT_EQ(models[2].model, "TS-590SG");
  // Without the header line there are no columns to go by, so even a line that looks like a radio
  // gives nothing.
  EXPECT_TRUE(hamlib::ParseModelList("no header here\n  3073 Icom IC-7300\n").empty());
  EXPECT_TRUE(hamlib::ParseModelList("").empty());
}

}  // namespace
}  // namespace tavro
