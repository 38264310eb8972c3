// The HAMLOG and KMWpc link on a bus in memory: which window is HAMLOG's, what the requests give
// back, what HAMLOG and KMWpc are sent, byte for byte.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "loggers/hamlog_link.h"
#include "support/fake_message_bus.h"

namespace tavro::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The message numbers HAMLOG and KMWpc understand, written out here rather than taken from the
// link, so a wrong number in the link fails these tests instead of agreeing with itself.
constexpr std::uint32_t kAskMode = 0x10006B;
constexpr std::uint32_t kAskFreq = 0x10006A;
constexpr std::uint32_t kSetMode = 0x100007;
constexpr std::uint32_t kSetFreq = 0x100006;
constexpr std::uint32_t kKmwpcModeAndFreq = 1234;

constexpr const char* kFolder = "/opt/hamlog/";
constexpr const char* kExecutable = "/opt/hamlog/Hamlogw.exe";
#ifdef _WIN32
constexpr bool kFoldersFoldCase = true;  // Windows names files without regard to letter case
#else
constexpr bool kFoldersFoldCase = false;
#endif

// The class name and the executable's folder decide whether the link picks this window; the
// answers are keyed by the number of the request. A test that wants a request declined sets its
// entry in results to 0 on the returned window.
FakeMessageBus::Window Hamlog(std::string mode, std::string freq, std::string executable = kExecutable) {
  FakeMessageBus::Window w;
  w.className = "TThwin";
  w.executable = std::move(executable);
  w.answers[kAskMode] = std::move(mode);
  w.answers[kAskFreq] = std::move(freq);
  return w;
}

FakeMessageBus::Window Kmwpc() {
  FakeMessageBus::Window w;
  w.className = "KMWpcOperateClass";
  w.executable = "/opt/kmwpc/KMWpc.exe";
  return w;
}

// The fixture starts with a group whose folder matches kExecutable, so a window from Hamlog() is
// found unless a test changes something. The link is given the group's address, which lets tests
// alter the group after construction and have the next call see it.
class HamlogLinkTest : public ::testing::Test {
 protected:
  HamlogLinkTest() {
    group.use = group.read = true;
    group.folder = kFolder;
    link.Attach(&group);
  }

  // Reduces the sent messages to their numbers, so one matcher checks both their order and that
  // there are no others.
  std::vector<std::uint32_t> Codes() const {
    std::vector<std::uint32_t> codes;
    for (const auto& s : bus.sent) codes.push_back(s.code);
    return codes;
  }

  FakeMessageBus bus;
  HamlogGroup group;
  bool logOption = true;
  // Declared last because it is built on bus and its callback reads logOption; being destroyed
  // first, it does not outlive them or the group. The callback reads the current value, so a test
  // may switch the option between calls.
  HamlogLink link{bus, [this] { return logOption; }};
};

// --- Which window is HAMLOG's --------------------------------------------------------------------

struct FolderCase {
  const char* name;
  std::string folder;
  bool found;
};
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

// HamlogLinkTest is already a Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class HamlogFolder : public HamlogLinkTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(HamlogFolder, MatchesOnlyTheFolderOfTheExecutableAsTheSystemComparesNames) {
  const FolderCase& c = GetParam();
  group.folder = c.folder;
  bus.Add(Hamlog("CW", "7.074"));
  // These differ from the window's answers, so texts left alone can be told from texts read.
  std::string freq = "1.000000", mode = "AM";
  link.ReadHamlog(freq, mode);
  if (c.found) {
    EXPECT_EQ(freq, "7.074000");
    EXPECT_EQ(mode, "CW");
  } else {
    EXPECT_EQ(freq, "1.000000");
    EXPECT_EQ(mode, "AM");
    // A window in the wrong folder is not even asked, so the folder is checked before the first
    // request.
    EXPECT_THAT(bus.sent, IsEmpty());
  }
}

// The folder is compared with its final separator: "/opt/hamlog/Hamlogw.exe" gives "/opt/hamlog/",
// which "/opt/hamlog" does not equal. "/opt/" is a prefix of it and still fails, so the whole
// folder must agree.
INSTANTIATE_TEST_SUITE_P(
    Folders, HamlogFolder,
    ::testing::Values(FolderCase{"Exact", kFolder, true}, FolderCase{"NoTrailingSlash", "/opt/hamlog", false},
                      FolderCase{"LetterCase", "/opt/HAMLOG/", kFoldersFoldCase},
                      // The box is compared as typed: blanks around it never match.
                      FolderCase{"Untrimmed", " /opt/hamlog/", false}, FolderCase{"Parent", "/opt/", false}));

TEST_F(HamlogLinkTest, FolderOfBlanksNeitherSearchesNorChangesAnything) {
  group.folder = "   ";
  // The executable begins with the same three blanks, so a folder compared as typed could match
  // this window. The empty list of searches shows that the link stops before looking.
  bus.Add(Hamlog("CW", "7.074", "   Hamlogw.exe"));
  std::string freq = "14.074000", mode = "USB";
  link.ReadHamlog(freq, mode);
  link.WriteHamlog(freq, mode);
  EXPECT_EQ(freq, "14.074000");
  EXPECT_EQ(mode, "USB");
  EXPECT_THAT(bus.searches, IsEmpty());
  EXPECT_THAT(bus.sent, IsEmpty());
}

TEST_F(HamlogLinkTest, SkipsWindowsOfOtherFoldersAndUnknownProcessesAndTakesTheFirstMatch) {
  bus.Add(Hamlog("CW", "3.5", "/other/Hamlogw.exe"));
  bus.Add(Hamlog("CW", "3.5", ""));  // process could not be learnt
  bus.Add(Hamlog("FM", "145.0"));
  bus.Add(Hamlog("AM", "1.0"));
  bus.Add(Kmwpc());
  // Windows are numbered from 1 in the order they were added. The first two fail on their folder;
  // the third and fourth both match, and the earlier one wins.
  EXPECT_EQ(link.FindHamlogWindow(), 3u);
  std::string freq, mode;
  link.ReadHamlog(freq, mode);
  EXPECT_EQ(mode, "FM");
  EXPECT_EQ(freq, "145.000000");
  for (const auto& s : bus.sent) EXPECT_EQ(s.window, 3u);
}

TEST_F(HamlogLinkTest, SearchesAnewOnEveryReadAndWrite) {
  bus.Add(Hamlog("CW", "7.074"));
  std::string freq, mode;
  link.ReadHamlog(freq, mode);
  bus.windows[0].exists = false;
  link.ReadHamlog(freq, mode);
  // A search that finds nothing also clears the remembered window, so no later call can use the
  // old handle.
  EXPECT_EQ(link.HamlogWindow(), kNoWindow);
  link.WriteHamlog(freq, mode);
  EXPECT_THAT(bus.searches, ElementsAre("TThwin", "TThwin", "TThwin"));
}

// --- ReadHamlog --------------------------------------------------------------------------------

struct AnswerCase {
  const char* name;
  std::string modeAnswer;
  std::string freqAnswer;
  std::string mode;  // expected
  std::string freq;
};
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class HamlogAnswers : public HamlogLinkTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(HamlogAnswers, GiveTheModeAndFrequencyOfTheLink) {
  const AnswerCase& c = GetParam();
  bus.Add(Hamlog(c.modeAnswer, c.freqAnswer));
  // No case expects either of these values, so a text that was wrongly left alone cannot pass for
  // a result.
  std::string freq = "21.000000", mode = "AM";
  link.ReadHamlog(freq, mode);
  EXPECT_EQ(mode, c.mode);
  EXPECT_EQ(freq, c.freq);
  // Both requests go out even when the mode answer is unknown or empty; only after that are the
  // two texts emptied.
  ASSERT_EQ(bus.sent.size(), 2u);
  EXPECT_EQ(bus.sent[0].code, kAskMode);
  EXPECT_EQ(bus.sent[1].code, kAskFreq);
  EXPECT_EQ(bus.sent[0].bytes, "");
  EXPECT_EQ(bus.sent[1].bytes, "");
}

// 3 + 1018 = 1021 bytes, the longest answer that is taken; trimming leaves "USB".
const std::string kPad1021 = "USB" + std::string(1018, ' ');

INSTANTIATE_TEST_SUITE_P(
    Answers, HamlogAnswers,
    ::testing::Values(
        AnswerCase{"SsbBelow10MHzIsLsb", "SSB", "7.074", "LSB", "7.074000"},
        AnswerCase{"SsbAbove10MHzIsUsb", "SSB", "14.074", "USB", "14.074000"},
        // 9.9999999 plus the nudge is not below 10.
        AnswerCase{"SsbJustUnder10MHzIsUsb", "SSB", "9.9999999", "USB", "10.000000"},
        AnswerCase{"HalfStepRoundsUp", "USB", "14.074005", "USB", "14.074010"},
        AnswerCase{"UnderHalfStepRoundsDown", "USB", "14.0740049", "USB", "14.074000"},
        AnswerCase{"Ft8Kept", "FT8", "7.074", "FT8", "7.074000"},
        AnswerCase{"Ft4Kept", "FT4", "7.047", "FT4", "7.047000"},
        AnswerCase{"ModeTrimmed", " CW\r\n", "7.0", "CW", "7.000000"},
        AnswerCase{"UnknownModeEmptiesBoth", "DATA", "7.074", "", ""},
        AnswerCase{"ReversedCwNotTaken", "CW-R", "7.074", "", ""},
        AnswerCase{"EmptyModeEmptiesBoth", "", "7.074", "", ""},
        AnswerCase{"ModeIsCaseSensitive", "usb", "7.074", "", ""},
        AnswerCase{"TextAfterTheNumberIgnored", "CW", "7.074MHz", "CW", "7.074000"},
        AnswerCase{"ZeroByteEndsTheAnswer", std::string("CW\0xx", 5), std::string("7.1\0009", 5), "CW", "7.100000"},
        AnswerCase{"AnswerOf1021BytesTaken", kPad1021, "7.1", "USB", "7.100000"},
        AnswerCase{"AnswerOver1021BytesIsEmpty", kPad1021 + " ", "7.1", "", ""},
        // A frequency that is no number is nothing read, never 0 MHz sent to the rigs.
        AnswerCase{"EmptyFrequencyReadsNothing", "USB", "", "", ""},
        AnswerCase{"FrequencyNotANumber", "USB", "abc", "", ""},
        AnswerCase{"FrequencyInfinite", "USB", "1e999", "", ""},
        AnswerCase{"FrequencyOverlong", "USB", std::string(1022, '7'), "", ""},
        // The logger's own split: "SSB" between 8 and 10 MHz is still the lower sideband.
        AnswerCase{"SsbAt9MHzIsLsb", "SSB", "9.0", "LSB", "9.000000"},
        // Nothing a rig cannot be tuned to passes the link.
        AnswerCase{"FrequencyZero", "USB", "0", "", ""},
        AnswerCase{"FrequencyUnderTenHertz", "USB", "0.000004", "", ""},
        AnswerCase{"FrequencyNegative", "USB", "-7.074", "", ""},
        AnswerCase{"FrequencyAbove20GHz", "USB", "20000.00001", "", ""},
        AnswerCase{"FrequencyHuge", "USB", "1e300", "", ""},
        AnswerCase{"FrequencyAt20GHzTaken", "USB", "20000", "USB", "20000.000000"},
        AnswerCase{"FrequencyOfTenHertzTaken", "USB", "0.00001", "USB", "0.000010"}));

TEST_F(HamlogLinkTest, ModeRequestDeclinedKeepsTheModeItWasGiven) {
  auto w = Hamlog("FM", "7.074");
  // The window does have "FM" to give, but a declined request must not let it through. The
  // frequency is still read, whereas a declined frequency request empties both texts, as the next
  // test shows.
  w.results[kAskMode] = 0;
  bus.Add(w);
  std::string freq, mode = "CW";
  link.ReadHamlog(freq, mode);
  EXPECT_EQ(mode, "CW");
  EXPECT_EQ(freq, "7.074000");
}

TEST_F(HamlogLinkTest, HiddenOrVanishedHamlogReadsNothing) {
  struct Case {
    const char* name;
    std::function<void(FakeMessageBus::Window&)> arrange;
    std::string freq, mode;  // expected
    // Shows how far the reading got: 0 when it stopped before the mode request, 1 before the
    // frequency request, 2 when both were made.
    std::size_t messages;
  };
  // A window hidden from the start leaves the caller's texts alone. Once the mode request is out,
  // a failure empties both, so the caller never gets a mode without its frequency. The after hook
  // runs behind each message, which is how a window can vanish between the two requests.
  const std::vector<Case> cases = {
      {"Hidden", [](auto& w) { w.visible = false; }, "14.074000", "USB", 0},
      {"GoneAfterModeRequest",
       [](auto& w) { w.after = [](FakeMessageBus::Window& self, std::uint32_t) { self.exists = false; }; }, "", "",
       1},
      {"HiddenAfterModeRequest",
       [](auto& w) { w.after = [](FakeMessageBus::Window& self, std::uint32_t) { self.visible = false; }; }, "", "",
       1},
      {"FrequencyRequestDeclined", [](auto& w) { w.results[kAskFreq] = 0; }, "", "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the window of the previous case would come first and be taken as the match.
    bus.windows.clear();
    bus.sent.clear();
    auto w = Hamlog("CW", "7.074");
    c.arrange(w);
    bus.Add(w);
    std::string freq = "14.074000", mode = "USB";
    link.ReadHamlog(freq, mode);
    EXPECT_EQ(freq, c.freq);
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(bus.sent.size(), c.messages);
  }
}

TEST_F(HamlogLinkTest, NoHamlogLeavesBothTexts) {
  // A window of another class is no HAMLOG, and finding none leaves the texts as they were instead
  // of emptying them.
  bus.Add(Kmwpc());
  std::string freq = "14.074000", mode = "USB";
  link.ReadHamlog(freq, mode);
  EXPECT_EQ(freq, "14.074000");
  EXPECT_EQ(mode, "USB");
}

TEST_F(HamlogLinkTest, CopyDataOf1021BytesFillsTheBufferAndLongerEmptiesIt) {
  std::string answer(1021, 'x');
  link.OnCopyData({0, {reinterpret_cast<const std::uint8_t*>(answer.data()), answer.size()}});
  EXPECT_EQ(link.BufferText(), answer);
  // At 1022 bytes the answer is dropped whole, not cut to fit. The append may move the string's
  // storage, so data() is taken afresh for the next call.
  answer += 'y';
  link.OnCopyData({0, {reinterpret_cast<const std::uint8_t*>(answer.data()), answer.size()}});
  EXPECT_EQ(link.BufferText(), "");
  // An empty answer may carry no bytes at all: the buffer is emptied, nothing is read from null.
  link.OnCopyData({0, {reinterpret_cast<const std::uint8_t*>(answer.data()), 5}});
  link.OnCopyData({0, {}});
  EXPECT_EQ(link.BufferText(), "");
}

// --- WriteHamlog -------------------------------------------------------------------------------

struct WriteCase {
  std::string mode;
  bool logOption;
  std::string sent;
};

TEST_F(HamlogLinkTest, WriteSendsTheModeByTheTableThenTheTrimmedFrequency) {
  // With the option on, USB and LSB go out under their own names; with it off, both become SSB.
  // The "-R" of CW-R, RTTY-R and PSK-R is dropped. What the table does not know goes as SSB,
  // including an empty mode, FT8 and lower-case "cw".
  const std::vector<WriteCase> cases = {
      {"USB", true, "USB"},   {"LSB", true, "LSB"},    {"USB", false, "SSB"}, {"LSB", false, "SSB"},
      {"AM", true, "AM"},     {"CW", true, "CW"},      {"CW-R", true, "CW"},  {"RTTY", true, "RTTY"},
      {"RTTY-R", true, "RTTY"}, {"PSK", true, "PSK"},  {"PSK-R", true, "PSK"}, {"FM", true, "FM"},
      {"FT8", true, "SSB"},   {"FT4", true, "SSB"},    {"", true, "SSB"},     {"WFM", false, "SSB"},
      {"AM-S", true, "SSB"},  {"cw", true, "SSB"},
  };
  bus.Add(Hamlog("", ""));
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.mode + (c.logOption ? " option on" : " option off"));
    bus.sent.clear();
    logOption = c.logOption;
    // Made anew on each pass, because WriteHamlog trims the caller's own string in place.
    std::string freq = " 7.074000\t";
    link.WriteHamlog(freq, c.mode);
    EXPECT_EQ(freq, "7.074000");
    ASSERT_EQ(bus.sent.size(), 2u);
    EXPECT_EQ(bus.sent[0].code, kSetMode);
    EXPECT_EQ(bus.sent[0].bytes, c.sent);
    EXPECT_EQ(bus.sent[1].code, kSetFreq);
    EXPECT_EQ(bus.sent[1].bytes, "7.074000");
  }
}

TEST_F(HamlogLinkTest, ModeExcludedSendsOnlyTheFrequency) {
  group.modeOff = true;
  bus.Add(Hamlog("", ""));
  std::string freq = "14.074000";
  link.WriteHamlog(freq, "CW");
  EXPECT_THAT(Codes(), ElementsAre(kSetFreq));
}

TEST_F(HamlogLinkTest, HiddenHamlogIsSentNothingAndItsFrequencyIsNotTrimmed) {
  auto w = Hamlog("", "");
  w.visible = false;
  bus.Add(w);
  std::string freq = " 7.1 ";
  link.WriteHamlog(freq, "CW");
  EXPECT_THAT(bus.sent, IsEmpty());
  // The blanks are still there, so the visibility check comes before the trimming.
  EXPECT_EQ(freq, " 7.1 ");
}

TEST_F(HamlogLinkTest, HamlogHiddenAfterTheModeIsNotSentTheFrequency) {
  auto w = Hamlog("", "");
  // Hides the window as soon as the mode has been delivered, so the link must look again before it
  // sends the frequency.
  w.after = [](FakeMessageBus::Window& self, std::uint32_t) { self.visible = false; };
  bus.Add(w);
  std::string freq = "7.1";
  link.WriteHamlog(freq, "CW");
  EXPECT_THAT(Codes(), ElementsAre(kSetMode));
}

TEST_F(HamlogLinkTest, OverlongTextsAreCutAtTheBuffer) {
  bus.Add(Hamlog("", ""));
  std::string freq(3000, '1');
  link.WriteHamlog(freq, "CW");
  ASSERT_EQ(bus.sent.size(), 2u);
  // Outgoing text is cut to its first 1023 bytes and still sent, unlike an answer, which is
  // dropped whole when it is over 1021 bytes.
  EXPECT_EQ(bus.sent[1].bytes, std::string(1023, '1'));
}

// --- UpdateKMWpc -------------------------------------------------------------------------------

TEST_F(HamlogLinkTest, KmwpcIsSentModeBlankFrequencyAndTheTerminator) {
  struct Case {
    std::string mode, freq;
    bool logOption;
    std::string bytes;
  };
  // The lengths count the closing zero, which a string built from the bare literal would lose:
  // "SSB 14.074000" is 3 + 1 + 9 = 13 bytes, and 14 with the zero. Unlike HAMLOG, KMWpc gets CW-R
  // unchanged. An empty mode still leaves the separating blank, so " 7.1" starts with one.
  const std::vector<Case> cases = {
      {"USB", "14.074000", false, std::string("SSB 14.074000\0", 14)},
      {"LSB", "7.074000", false, std::string("SSB 7.074000\0", 13)},
      {"USB", "14.074000", true, std::string("USB 14.074000\0", 14)},
      {"CW-R", "14.074000", false, std::string("CW-R 14.074000\0", 15)},
      {"CW-R", "14.074000", true, std::string("CW-R 14.074000\0", 15)},
      {"", "7.1", true, std::string(" 7.1\0", 5)},
      // The frequency goes as it is, blanks and all.
      {"FM", " 145.000000 ", true, std::string("FM  145.000000 \0", 16)},
  };
  group.kmwpc = true;
  bus.Add(Kmwpc());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode + " " + c.freq);
    bus.sent.clear();
    logOption = c.logOption;
    link.UpdateKMWpc(c.freq, c.mode);
    ASSERT_EQ(bus.sent.size(), 1u);
    EXPECT_EQ(bus.sent[0].className, "KMWpcOperateClass");
    EXPECT_EQ(bus.sent[0].code, kKmwpcModeAndFreq);
    EXPECT_EQ(bus.sent[0].bytes, c.bytes);
  }
}

TEST_F(HamlogLinkTest, KmwpcOffOrAbsentIsSentNothing) {
  bus.Add(Kmwpc());
  // The kmwpc switch has not been turned on yet, so the link does not even search, although the
  // window is there.
  link.UpdateKMWpc("14.074000", "USB");
  EXPECT_THAT(bus.searches, IsEmpty());
  group.kmwpc = true;
  // Now the switch is on but the window is gone: a search that finds nothing must end without a
  // message.
  bus.windows.clear();
  link.UpdateKMWpc("14.074000", "USB");
  EXPECT_THAT(bus.sent, IsEmpty());
}

TEST_F(HamlogLinkTest, UnattachedLinkDoesNothing) {
  // This link never gets a group, so it has neither switches nor a folder to go by; each call must
  // return before it searches, even with a HAMLOG window on the bus.
  HamlogLink idle(bus);
  bus.Add(Hamlog("CW", "7.0"));
  std::string freq = "1.0", mode = "AM";
  idle.ReadHamlog(freq, mode);
  idle.WriteHamlog(freq, mode);
  idle.UpdateKMWpc(freq, mode);
  EXPECT_EQ(freq, "1.0");
  EXPECT_THAT(bus.searches, IsEmpty());
}

}  // namespace
}  // namespace tavro::testing
