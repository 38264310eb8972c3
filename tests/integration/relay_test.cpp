// The bridge end to end in this process: real serial slots on pseudo-terminals, the real poll
// cycle on its Qt timer, and simulated radios on the far ends, checked by what the radios
// received and by the lines the bridge prints.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bridge_harness.h"

namespace tavro::testing {
namespace {

using rigsim::RigKind;
using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

bool AnyLineMatches(const std::vector<std::string>& lines, const std::string& pattern) {
  const std::regex re(pattern);
  for (const auto& line : lines)
    if (std::regex_match(line, re)) return true;
  return false;
}

constexpr const char* kStamp = "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[.][0-9]{3}";

// An ICOM rig read as Rig 1 behind a 116 MHz transverter, two followers with offsets of their own.
struct FollowerCase {
  const char* name;
  RigKind first;
  std::string firstOffset;
  std::int64_t firstExpectedHz;
  RigKind second;
  std::string secondOffset;
  std::int64_t secondExpectedHz;
};

void PrintTo(const FollowerCase& c, std::ostream* os) { *os << c.name; }

class IcomReadRig : public ::testing::TestWithParam<FollowerCase> {};

TEST_P(IcomReadRig, RelaysFrequencyAndModeToEveryFollowerThroughBothOffsets) {
  const FollowerCase& c = GetParam();
  BridgeRun run({{RigKind::kIcom, true, "116", 28'000'000, "USB"},
                 {c.first, false, c.firstOffset, 7'000'000, "LSB"},
                 {c.second, false, c.secondOffset, 7'000'000, "LSB"}});
  // The read rig is asked for its state when its port opens; its answers come first.
  ASSERT_TRUE(run.WaitForStartupAnswers()) << ::testing::PrintToString(run.Lines());

  run.Sim(0).SetMode("CW");
  run.Sim(0).SetFrequency(28'100'000);  // 144.100 MHz behind the transverter

  ASSERT_TRUE(RunUntil([&] {
    return run.Sim(1).FrequencyHz() == c.firstExpectedHz && run.Sim(2).FrequencyHz() == c.secondExpectedHz &&
           run.Sim(1).Mode() == "CW" && run.Sim(2).Mode() == "CW";
  })) << run.Sim(1).FrequencyHz() << " " << run.Sim(1).Mode() << ", " << run.Sim(2).FrequencyHz() << " "
      << run.Sim(2).Mode();
  ASSERT_TRUE(RunUntil([&] { return AnyLineMatches(run.Lines(), std::string(kStamp) + " Rig1 (CW|-) 144\\.100000"); }))
      << ::testing::PrintToString(run.Lines());
  EXPECT_TRUE(AnyLineMatches(run.Lines(), std::string(kStamp) + " Rig1 CW (144\\.100000|-)"));
  // The read rig is never sent its own news.
  EXPECT_THAT(run.CommandTexts(0, "set-"), IsEmpty());

  // A turn of the dial alone moves every follower again.
  run.Sim(0).SetFrequency(28'250'000);
  EXPECT_TRUE(RunUntil([&] {
    return run.Sim(1).FrequencyHz() == c.firstExpectedHz + 150'000 &&
           run.Sim(2).FrequencyHz() == c.secondExpectedHz + 150'000;
  }));
  EXPECT_TRUE(RunUntil([&] { return AnyLineMatches(run.Lines(), std::string(kStamp) + " Rig1 - 144\\.250000"); }))
      << ::testing::PrintToString(run.Lines());
}

INSTANTIATE_TEST_SUITE_P(
    Followers, IcomReadRig,
    ::testing::Values(
        FollowerCase{"Yaesu1PlainAndYaesu2Transverter", RigKind::kYaesu1, "", 144'100'000, RigKind::kYaesu2,
                     "116", 28'100'000},
        FollowerCase{"Yaesu3ShiftedAndIcomPlain", RigKind::kYaesu3, "100", 44'100'000, RigKind::kIcom, "",
                     144'100'000}),
    [](const auto& info) { return std::string(info.param.name); });

// A polled read rig: the bridge asks, the radio answers, the follower is set.
struct PolledCase {
  const char* name;
  RigKind reader;
  std::int64_t startHz;
  std::int64_t turnedHz;
  RigKind follower;
};

void PrintTo(const PolledCase& c, std::ostream* os) { *os << c.name; }

class PolledReadRig : public ::testing::TestWithParam<PolledCase> {};

TEST_P(PolledReadRig, RelaysWhatItsPollsReturn) {
  const PolledCase& c = GetParam();
  BridgeRun run({{c.reader, true, "", c.startHz, "USB"}, {c.follower, false, "", 3'500'000, "LSB"}});

  ASSERT_TRUE(RunUntil([&] { return run.Sim(1).FrequencyHz() == c.startHz && run.Sim(1).Mode() == "USB"; }))
      << run.Sim(1).FrequencyHz() << " " << run.Sim(1).Mode();
  run.Sim(0).SetFrequency(c.turnedHz);
  ASSERT_TRUE(RunUntil([&] { return run.Sim(1).FrequencyHz() == c.turnedHz; })) << run.Sim(1).FrequencyHz();
  // The reader was asked, never set.
  EXPECT_THAT(run.CommandTexts(0, "read-"), Not(IsEmpty()));
  EXPECT_THAT(run.CommandTexts(0, "set-"), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Readers, PolledReadRig,
                         ::testing::Values(PolledCase{"Yaesu3ToIcom", RigKind::kYaesu3, 7'074'000, 7'100'000,
                                                      RigKind::kIcom},
                                           PolledCase{"Yaesu1ToYaesu3", RigKind::kYaesu1, 14'250'000,
                                                      14'300'000, RigKind::kYaesu3}),
                         [](const auto& info) { return std::string(info.param.name); });

// Bytes on the ICOM read rig's line ahead of two genuine reports, 14.100 and 14.200 MHz.
struct LineFaultCase {
  const char* name;
  std::vector<std::uint8_t> fault;
  std::vector<std::string> relayed;  // what the follower is set to, in order
};

void PrintTo(const LineFaultCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::uint8_t> OverlongFrame() {
  std::vector<std::uint8_t> bytes = {0xFE, 0xFE, 0x00, 0x6E, 0x00};
  bytes.insert(bytes.end(), 300, 0x11);
  return bytes;
}

class ReadLineFaults : public ::testing::TestWithParam<LineFaultCase> {};

TEST_P(ReadLineFaults, CostOnlyTheFrameTheyTouch) {
  const LineFaultCase& c = GetParam();
  BridgeRun run({{RigKind::kIcom, true, "", 14'000'000, "USB"}, {RigKind::kYaesu3, false, "", 7'000'000, "LSB"}});

  run.Sim(0).WriteRaw(c.fault);
  run.Sim(0).SetFrequency(14'100'000);
  // Two reports read in one go would leave only the later one; let the first be taken alone
  // whenever it survives the fault.
  if (c.relayed.front() == "set-freq 14100000") {
    ASSERT_TRUE(run.WaitForCommand(1, "set-freq 14100000"));
  }
  run.Sim(0).SetFrequency(14'200'000);

  ASSERT_TRUE(run.WaitForCommand(1, "set-freq 14200000")) << ::testing::PrintToString(run.CommandTexts(1, ""));
  EXPECT_THAT(run.CommandTexts(1, "set-freq"), ElementsAreArray(c.relayed));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ReadLineFaults,
    ::testing::Values(
        LineFaultCase{"NoiseBeforeAFrame", {0x00, 0x13, 0xFE, 0x42, 0xFD, 0x77}, {"set-freq 14100000", "set-freq 14200000"}},
        // Broken off before FD: the next report completes it into one bad frame.
        LineFaultCase{"FrameWithoutEnd", {0xFE, 0xFE, 0x00, 0x6E, 0x00, 0x00, 0x40}, {"set-freq 14200000"}},
        LineFaultCase{"OverlongFrame", OverlongFrame(), {"set-freq 14100000", "set-freq 14200000"}},
        // Our own command echoed on the bus is not news.
        LineFaultCase{"OwnEcho",
                      {0xFE, 0xFE, 0x6E, 0x50, 0x00, 0x00, 0x00, 0x00, 0x21, 0x00, 0xFD},
                      {"set-freq 14100000", "set-freq 14200000"}},
        LineFaultCase{"ShortFrequencyFrame",
                      {0xFE, 0xFE, 0x00, 0x6E, 0x00, 0x00, 0x00, 0x00, 0x21, 0xFD},
                      {"set-freq 14100000", "set-freq 14200000"}}),
    [](const auto& info) { return std::string(info.param.name); });

class RandomBytes : public ::testing::TestWithParam<RigKind> {};

TEST_P(RandomBytes, OnTheLinesNeverStopTheRelay) {
  BridgeRun run({{GetParam(), true, "", 21'000'000, "USB"}, {RigKind::kIcom, false, "", 7'000'000, "LSB"}});
  std::mt19937 random(20261215);
  std::vector<std::uint8_t> junk(4096);
  for (auto& byte : junk) byte = static_cast<std::uint8_t>(random());
  run.Sim(0).WriteRaw(junk);
  run.Sim(1).WriteRaw(junk);  // a follower's line is never read, but must not get in the way

  // A frame that the junk left open may swallow the first report or two; later ones must pass.
  bool relayed = false;
  std::int64_t freqHz = 21'000'000;
  for (int attempt = 0; attempt < 10 && !relayed; ++attempt) {
    freqHz += 10'000;
    run.Sim(0).SetFrequency(freqHz);
    relayed = RunUntil([&] { return run.Sim(1).FrequencyHz() == freqHz; }, 5s);
  }
  ASSERT_TRUE(relayed);
  run.Sim(0).SetFrequency(freqHz + 5'000);
  EXPECT_TRUE(RunUntil([&] { return run.Sim(1).FrequencyHz() == freqHz + 5'000; }));
}

INSTANTIATE_TEST_SUITE_P(Readers, RandomBytes,
                         ::testing::Values(RigKind::kIcom, RigKind::kYaesu1, RigKind::kYaesu2, RigKind::kYaesu3,
                                           RigKind::kKenwood),
                         [](const auto& info) { return std::string(rigsim::RigKindName(info.param)); });

TEST(VanishedFollower, LeavesTheOthersRelayed) {
  BridgeRun run({{RigKind::kIcom, true, "", 14'000'000, "USB"},
                 {RigKind::kYaesu3, false, "", 7'000'000, "LSB"},
                 {RigKind::kIcom, false, "", 7'000'000, "LSB"}});
  // The read rig's answers to the start-up question first: a late one would be relayed along with
  // a turn below and change the line that turn prints.
  ASSERT_TRUE(run.WaitForStartupAnswers()) << ::testing::PrintToString(run.Lines());
  run.Sim(0).SetFrequency(14'100'000);
  ASSERT_TRUE(RunUntil([&] { return run.Sim(1).FrequencyHz() == 14'100'000 && run.Sim(2).FrequencyHz() == 14'100'000; }));

  run.Vanish(1);
  for (std::int64_t freqHz : {14'200'000, 14'300'000}) {
    run.Sim(0).SetFrequency(freqHz);
    EXPECT_TRUE(RunUntil([&] { return run.Sim(2).FrequencyHz() == freqHz; })) << freqHz;
  }
  EXPECT_TRUE(AnyLineMatches(run.Lines(), std::string(kStamp) + " Rig1 - 14\\.300000"));
  // The row of the vanished rig stays as the operator set it.
  EXPECT_TRUE(run.Bridge().Page().Row(1).use);
}

// Devices that are missing or held by another program: the bridge starts on what it can open.
TEST(UnusableDevices, AreReportedAndSwitchedOffWhileTheRestRuns) {
  TestApp();
  TempFolder folder;
  rigsim::RigSimulatorThread reader(SimConfig(RigKind::kIcom, 14'000'000, "USB", folder.File("reader")));
  rigsim::RigSimulatorThread busy(SimConfig(RigKind::kYaesu3, 7'000'000, "LSB", folder.File("busy")));
  reader.Start();
  busy.Start();
  const int holder = ::open(busy.LinkPath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

  const std::string settings = folder.File("tavro.ini");
  std::ofstream(settings) << SettingsFor({{RigKind::kIcom, true, "", reader.LinkPath()},
                                          {RigKind::kYaesu3, false, "", busy.LinkPath()},
                                          {RigKind::kIcom, false, "", folder.File("no-such-device")}});
  RecordingMessageBox messages{testing::Boxes::Expected};
  std::vector<std::string> lines;
  {
    HeadlessBridge bridge(settings, messages, [&](const std::string& line) { lines.push_back(line); });
    bridge.Start();
    EXPECT_TRUE(bridge.Page().Row(0).use);
    EXPECT_FALSE(bridge.Page().Row(1).use);
    EXPECT_FALSE(bridge.Page().Row(2).use);
    reader.SetFrequency(14'100'000);
    EXPECT_TRUE(RunUntil([&] { return !lines.empty(); }));
    bridge.Stop();
  }
  ::close(holder);

  ASSERT_EQ(messages.messages.size(), 2u);
  EXPECT_THAT(messages.messages[0].text, MatchesRegex("COM2 ｵｰﾌﾟﾝｴﾗｰ\n.*busy: 他のﾌﾟﾛｸﾞﾗﾑが使用中 \\(Device or resource busy\\)"));
  EXPECT_THAT(messages.messages[1].text, MatchesRegex("COM3 ｵｰﾌﾟﾝｴﾗｰ\n.*no-such-device: No such file or directory"));
  EXPECT_EQ(messages.messages[0].caption, "TAVRO");
  const std::string saved = ReadWholeFile(settings);
  EXPECT_THAT(saved, ::testing::HasSubstr("[Rig2]\nUse=0"));
  EXPECT_THAT(saved, ::testing::HasSubstr("[Rig3]\nUse=0"));
  EXPECT_THAT(saved, ::testing::HasSubstr("[Rig1]\nUse=1"));
}

TEST(FanOutLine, ShowsTimeSourceModeAndFrequency) {
  const auto when = std::chrono::system_clock::from_time_t(0) + std::chrono::milliseconds(7);
  EXPECT_THAT(FormatFanOutLine(when, 0, "USB", "14.074000"), MatchesRegex(std::string(kStamp) + " Rig1 USB 14[.]074000"));
  EXPECT_THAT(FormatFanOutLine(when, 0, "USB", "14.074000"), MatchesRegex(".*[.]007 .*"));
  const struct {
    int winner;
    const char* mode;
    const char* freq;
    const char* tail;
  } cases[] = {{1, "", "7.100000", " Rig2 - 7.100000"}, {2, "CW", "", " Rig3 CW -"},
               {3, "FT8", "7.074000", " HAMLOG FT8 7.074000"}, {4, "", "", " panel - -"}};
  for (const auto& c : cases) {
    const std::string line = FormatFanOutLine(when, c.winner, c.mode, c.freq);
    EXPECT_EQ(line.substr(23), c.tail) << line;
  }
}

}  // namespace
}  // namespace tavro::testing
