// The simulated radios, driven over their pseudo-terminals the way the bridge drives a serial
// port: what they decode, what they answer byte for byte, and what they report on their own.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "rigsim/rig_simulator.h"
#include "rigsim/rig_simulator_thread.h"

namespace tavro::rigsim {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// Upper bound for anything to cross a pseudo-terminal; only reached when something is broken.
constexpr auto kPatience = 20s;

// The result holds just the characters of the text. A literal's closing zero byte is left out,
// since a string view does not count it.
Bytes Ascii(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The bridge's side of the line: the terminal opened raw through its path.
class LineEnd {
 public:
  // O_NOCTTY keeps the pseudo-terminal from becoming the test process's controlling terminal, and
  // O_NONBLOCK keeps a read on an empty line from hanging, so Read can hold to its own deadline.
  explicit LineEnd(const std::string& path) : m_fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {
    if (m_fd < 0) throw std::system_error(errno, std::generic_category(), path);
    // Raw mode is what lets binary commands through unchanged. With usual terminal settings the
    // line discipline would echo the radio's answers back to it, hold input until a line end, take
    // 0x03 for an interrupt and write 0x0A, the last byte of a YAESU2 set-freq, as 0x0D 0x0A.
    termios tio{};
    ::tcgetattr(m_fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(m_fd, TCSANOW, &tio);
  }
  ~LineEnd() { ::close(m_fd); }

  // A failed ASSERT leaves this function but not the test that called it. The test then runs on,
  // and its next wait or read fails as well.
  void Write(const Bytes& bytes) const {
    ASSERT_EQ(::write(m_fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Reads until `count` bytes have come or the patience runs out.
  Bytes Read(std::size_t count) const {
    Bytes got;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    // Running out of patience is not an error here: the caller gets the bytes that did come,
    // possibly none, and its comparison fails showing them.
    while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
      // Waiting in slices of 50 ms brings the loop back to its deadline check even when the line
      // stays silent. A poll that times out or is interrupted is simply tried again.
      pollfd pfd{m_fd, POLLIN, 0};
      if (::poll(&pfd, 1, 50) <= 0) continue;
      std::uint8_t buf[256];
      // Taking no more than is still missing leaves surplus bytes in the terminal for the next
      // Read. NextIsAnswer depends on this: bytes swallowed here would hide that the radio had
      // sent too much.
      ssize_t n = ::read(m_fd, buf, std::min(sizeof buf, count - got.size()));
      if (n > 0) got.insert(got.end(), buf, buf + n);
    }
    return got;
  }

  // Writes `request` and reads as much as `answer` holds: the radio sent nothing before its
  // answer to it. This asks the radio rather than waiting some time for silence, so it holds on
  // a busy machine as on an idle one.
  bool NextIsAnswer(const Bytes& request, const Bytes& answer) const {
    Write(request);
    // Anything sent earlier would be read in place of the answer and differ from it. An ICOM dial
    // report starts FE FE 00 6E where the answer to a controller at 50 starts FE FE 50 6E, so the
    // third byte gives it away.
    return Read(answer.size()) == answer;
  }

 private:
  int m_fd;
};

// A folder of the test's own for the links the simulators hand their terminals out through.
class LinkFolder {
 public:
  LinkFolder() {
    // The pattern has to be a writable array because mkdtemp puts the real name in place of the X
    // characters. If it fails, m_dir stays empty and the destructor removes nothing.
    char pattern[] = "/tmp/rigsim-test-XXXXXX";
    if (::mkdtemp(pattern) != nullptr) m_dir = pattern;
  }
  ~LinkFolder() {
    // The overload taking an error code reports a failed removal there instead of throwing, which
    // would end the program from inside a destructor.
    std::error_code ec;
    if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ec);
  }
  // The folder has one owner. A copy would remove it on destruction while the original still used
  // it.
  LinkFolder(const LinkFolder&) = delete;
  LinkFolder& operator=(const LinkFolder&) = delete;
  const std::filesystem::path& Path() const { return m_dir; }
  // `config` handed out through the link `name` in this folder.
  RigSimConfig Linked(RigSimConfig config, const std::string& name = "rig") const {
    // The configuration came by value, so the caller's own copy keeps its link path and can be
    // linked again under another name.
    config.linkPath = (m_dir / name).string();
    return config;
  }

 private:
  std::filesystem::path m_dir;
};

// The defaults, 14.074 MHz and USB, are the state that the tables below expect to find untouched
// after a command that is refused or ignored.
RigSimConfig Config(RigKind kind, std::int64_t freqHz = 14'074'000, std::string mode = "USB") {
  RigSimConfig config;
  config.kind = kind;
  config.freqHz = freqHz;
  config.mode = std::move(mode);
  return config;
}

// One row of the decoding table. The configuration carries no link path yet; the test adds one in
// a folder of its own, so that rows do not share links.
struct DecodeCase {
  const char* name;
  RigSimConfig config;
  // May hold noise, a broken frame or several commands in a row, all written in one go.
  Bytes sent;
  const char* text;           // decoded text of the last command
  std::int64_t freqHzAfter;   // the radio's dial afterwards
  const char* modeAfter;
};

// GoogleTest finds this by argument type and prints the row's name for a parameter, where it would
// otherwise dump the bytes of the struct.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class RigSimDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(RigSimDecode, DecodesAndAppliesWhatTheLineCarries) {
  const DecodeCase& c = GetParam();
  LinkFolder folder;
  RigSimulatorThread sim(folder.Linked(c.config));
  sim.Start();
  // Declared after the simulator, so it is destroyed first: the bridge's side closes while the
  // simulator is still there.
  LineEnd line(sim.LinkPath());
  line.Write(c.sent);

  // The wait must come before the dial and mode are read. The simulator handles the bytes on its
  // own thread, and right after Write both could still show the old state.
  auto got = sim.WaitForCommand(c.text, kPatience);
  // On failure the message lists the texts of the commands that were decoded instead, which tells
  // a wrong decoding from silence.
  ASSERT_TRUE(got.has_value()) << "received: " << ::testing::PrintToString([&] {
    std::vector<std::string> texts;
    for (const auto& cmd : sim.Commands()) texts.push_back(cmd.text);
    return texts;
  }());
  EXPECT_EQ(sim.FrequencyHz(), c.freqHzAfter);
  EXPECT_EQ(sim.Mode(), c.modeAfter);
  // The record keeps the command's own bytes, not the noise in front of it.
  EXPECT_FALSE(got->raw.empty());
  // The recorded bytes must occur in one unbroken run within what was sent. An empty record would
  // be found at the very start, which is why emptiness is ruled out first.
  EXPECT_TRUE(std::search(c.sent.begin(), c.sent.end(), got->raw.begin(), got->raw.end()) != c.sent.end());
}

// Sets how many digits the FA command carries. With 8, 14.074 MHz is "FA14074000;"; the cases that
// leave the setting alone use nine, "FA014074000;".
RigSimConfig Yaesu3Digits(int digits) {
  auto config = Config(RigKind::kYaesu3);
  config.yaesu3Digits = digits;
  return config;
}

// An IC-7300: data flag beside SSB, AM and FM, read and set with 1A 06 and with 26.
RigSimConfig Ic7300(std::string mode = "USB") {
  // A mode ending in "-D", such as "LSB-D", is accepted as a starting mode because the data modes
  // are switched on below. Without them the simulator's constructor refuses it.
  auto config = Config(RigKind::kIcom, 14'074'000, std::move(mode));
  config.icomDataModes = true;
  return config;
}

// Other ICOM cases leave the address alone and are spoken to at 6E, so a radio at another address
// shows what happens to frames meant for its neighbour.
RigSimConfig IcomAt(std::uint8_t address) {
  auto config = Config(RigKind::kIcom);
  config.civAddress = address;
  return config;
}

// An ICOM frame is FE FE, receiver, sender, command, data, FD, with frequencies in BCD, lowest
// pair first: 00 40 07 14 00 reads backwards as 0014074000 Hz. YAESU1's 01 40 74 00 is 1407400
// steps of 10 Hz, and YAESU2 sends the same bytes reversed. Rows that set 14.074 MHz land where
// the dial already was, so for them the decoded text is the real check. Row names become test
// names and must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    AllKinds, RigSimDecode,
    ::testing::Values(
        // ICOM: addressed set commands, the bridge's own-address broadcast, and what is not ours.
        DecodeCase{"IcomAddressedFreq", Config(RigKind::kIcom),
                   {0xFE, 0xFE, 0x6E, 0x50, 0x00, 0x00, 0x40, 0x07, 0x14, 0x00, 0xFD}, "set-freq 14074000",
                   14'074'000, "USB"},
        DecodeCase{"IcomSetFreqWithHertz", Config(RigKind::kIcom),
                   {0xFE, 0xFE, 0x6E, 0xE1, 0x05, 0x89, 0x67, 0x45, 0x23, 0x01, 0xFD}, "set-freq 123456789",
                   123'456'789, "USB"},
        DecodeCase{"IcomAddressedMode", Config(RigKind::kIcom), {0xFE, 0xFE, 0x6E, 0x50, 0x06, 0x07, 0xFD},
                   "set-mode CW-R", 14'074'000, "CW-R"},
        DecodeCase{"IcomSelectedVfoModeWithDataFlagAndFilter", Config(RigKind::kIcom),
                   {0xFE, 0xFE, 0x6E, 0x50, 0x26, 0x00, 0x03, 0x00, 0x02, 0xFD}, "set-mode CW filter 2", 14'074'000,
                   "CW"},
        DecodeCase{"IcomOwnBroadcastModeWithFilter", Config(RigKind::kIcom),
                   {0xFE, 0xFE, 0x00, 0x6E, 0x01, 0x03, 0x02, 0xFD}, "set-mode CW filter 2", 14'074'000, "CW"},
        DecodeCase{"IcomOwnBroadcastFreq", Config(RigKind::kIcom),
                   {0xFE, 0xFE, 0x00, 0x6E, 0x00, 0x00, 0x00, 0x10, 0x07, 0x00, 0xFD}, "set-freq 7100000",
                   7'100'000, "USB"},
        DecodeCase{"IcomOtherAddressIsIgnored", IcomAt(0x94),
                   {0xFE, 0xFE, 0x6E, 0x50, 0x00, 0x00, 0x40, 0x07, 0x14, 0x00, 0xFD},
                   "ignored to=6E from=50 cmd=00", 14'074'000, "USB"},
        DecodeCase{"IcomOtherRadiosReportIsIgnored", Config(RigKind::kIcom),
                   {0xFE, 0xFE, 0x00, 0x94, 0x00, 0x00, 0x00, 0x10, 0x07, 0x00, 0xFD},
                   "ignored to=00 from=94 cmd=00", 14'074'000, "USB"},
        DecodeCase{"IcomNoiseThenFrame", Config(RigKind::kIcom),
                   {0x12, 0xFE, 0x34, 0xFE, 0xFE, 0x6E, 0x50, 0x06, 0x05, 0xFD}, "set-mode FM", 14'074'000, "FM"},
        DecodeCase{"IcomBrokenFrameThenFrame", Config(RigKind::kIcom),
                   {0xFE, 0xFE, 0x6E, 0x50, 0x00, 0x00, 0x40, 0xFE, 0xFE, 0x6E, 0x50, 0x06, 0x02, 0xFD},
                   "set-mode AM", 14'074'000, "AM"},
        DecodeCase{"IcomNonDecimalFrequencyIsRefused", Config(RigKind::kIcom),
                   {0xFE, 0xFE, 0x6E, 0x50, 0x05, 0x0A, 0x40, 0x07, 0x14, 0x00, 0xFD}, "bad-freq", 14'074'000,
                   "USB"},
        DecodeCase{"IcomShortFrequencyIsRefused", Config(RigKind::kIcom),
                   {0xFE, 0xFE, 0x6E, 0x50, 0x00, 0x00, 0x40, 0x07, 0x14, 0xFD}, "bad-freq", 14'074'000, "USB"},
        // IC-7300 data mode: the flag beside the mode, alone (1A 06) or with the mode (26 00).
        DecodeCase{"Ic7300DataOn", Ic7300(), {0xFE, 0xFE, 0x6E, 0x50, 0x1A, 0x06, 0x01, 0x01, 0xFD}, "set-data on",
                   14'074'000, "USB-D"},
        DecodeCase{"Ic7300DataOff", Ic7300("LSB-D"), {0xFE, 0xFE, 0x6E, 0x50, 0x1A, 0x06, 0x00, 0x00, 0xFD},
                   "set-data off", 14'074'000, "LSB"},
        DecodeCase{"Ic7300NoDataBesideCw", Ic7300("CW"), {0xFE, 0xFE, 0x6E, 0x50, 0x1A, 0x06, 0x01, 0x01, 0xFD},
                   "bad-data", 14'074'000, "CW"},
        DecodeCase{"Ic7300ModeWithDataIn26", Ic7300(),
                   {0xFE, 0xFE, 0x6E, 0x50, 0x26, 0x00, 0x05, 0x01, 0x01, 0xFD}, "set-mode FM-D filter 1", 14'074'000,
                   "FM-D"},
        DecodeCase{"Ic7300CwLeavesData", Ic7300("USB-D"), {0xFE, 0xFE, 0x6E, 0x50, 0x06, 0x03, 0xFD}, "set-mode CW",
                   14'074'000, "CW"},
        DecodeCase{"Ic7300UsbKeepsData", Ic7300("LSB-D"), {0xFE, 0xFE, 0x6E, 0x50, 0x06, 0x01, 0xFD}, "set-mode USB",
                   14'074'000, "USB-D"},
        DecodeCase{"OlderIcomHasNoDataMode", Config(RigKind::kIcom),
                   {0xFE, 0xFE, 0x6E, 0x50, 0x1A, 0x06, 0x01, 0x01, 0xFD}, "unknown cmd=1A", 14'074'000, "USB"},
        // YAESU1: BCD most significant first in 10 Hz, mode in P1.
        DecodeCase{"Yaesu1SetFreq", Config(RigKind::kYaesu1), {0x01, 0x40, 0x74, 0x00, 0x01}, "set-freq 14074000",
                   14'074'000, "USB"},
        DecodeCase{"Yaesu1SetModeUsesP1", Config(RigKind::kYaesu1), {0x08, 0x00, 0x00, 0x07, 0x07}, "set-mode FM",
                   14'074'000, "FM"},
        DecodeCase{"Yaesu1ModeCode03IsCwReverse", Config(RigKind::kYaesu1), {0x03, 0x00, 0x00, 0x00, 0x07},
                   "set-mode CW-R", 14'074'000, "CW-R"},
        DecodeCase{"Yaesu1ReadStatus", Config(RigKind::kYaesu1), {0x00, 0x00, 0x00, 0x00, 0x03}, "read-status",
                   14'074'000, "USB"},
        DecodeCase{"Yaesu1UnknownOpcode", Config(RigKind::kYaesu1), {0x00, 0x00, 0x00, 0x00, 0x88},
                   "unknown op=88", 14'074'000, "USB"},
        // YAESU2: BCD least significant first, mode in P4, clarifier commands.
        DecodeCase{"Yaesu2SetFreq", Config(RigKind::kYaesu2), {0x00, 0x74, 0x40, 0x01, 0x0A}, "set-freq 14074000",
                   14'074'000, "USB"},
        DecodeCase{"Yaesu2SetModeUsesP4", Config(RigKind::kYaesu2), {0x00, 0x00, 0x00, 0x0B, 0x0C},
                   "set-mode PKT-F", 14'074'000, "PKT-F"},
        DecodeCase{"Yaesu2ClarifierNegative", Config(RigKind::kYaesu2), {0x23, 0x01, 0xFF, 0xFF, 0x09},
                   "clarifier-offset -1230", 14'074'000, "USB"},
        DecodeCase{"Yaesu2ClarifierTx", Config(RigKind::kYaesu2), {0x23, 0x01, 0x00, 0x81, 0x09},
                   "clarifier-tx on", 14'074'000, "USB"},
        DecodeCase{"Yaesu2StatusRequest", Config(RigKind::kYaesu2), {0x00, 0x00, 0x00, 0x02, 0x10}, "read-status",
                   14'074'000, "USB"},
        // YAESU3: ASCII, the frequency field exactly as wide as the radio's.
        DecodeCase{"Yaesu3SetFreq", Config(RigKind::kYaesu3), Ascii("FA007100000;"), "set-freq 7100000", 7'100'000,
                   "USB"},
        DecodeCase{"Yaesu3SetFreqEightDigits", Yaesu3Digits(8), Ascii("FA14074000;"), "set-freq 14074000",
                   14'074'000, "USB"},
        DecodeCase{"Yaesu3WrongWidthIsRefused", Config(RigKind::kYaesu3), Ascii("FA14074000;"), "bad-freq",
                   14'074'000, "USB"},
        DecodeCase{"Yaesu3SetMode", Config(RigKind::kYaesu3), Ascii("MD0A;"), "set-mode PKT-FM", 14'074'000,
                   "PKT-FM"},
        DecodeCase{"Yaesu3SeveralInOneWrite", Config(RigKind::kYaesu3), Ascii("MD03;FA;FA021074000;"),
                   "set-freq 21074000", 21'074'000, "CW"},
        DecodeCase{"Yaesu3UnknownModeCode", Config(RigKind::kYaesu3), Ascii("MD0Z;"), "bad-mode Z", 14'074'000,
                   "USB"},
        DecodeCase{"KenwoodSetFreqElevenDigits", Config(RigKind::kKenwood), Ascii("FA00007100000;"),
                   "set-freq 7100000", 7'100'000, "USB"},
        DecodeCase{"KenwoodTenDigitsAreRefused", Config(RigKind::kKenwood), Ascii("FA0007100000;"), "bad-freq",
                   14'074'000, "USB"},
        DecodeCase{"KenwoodModeThenDataFlag", Config(RigKind::kKenwood), Ascii("MD1;DA1;"), "set-data 1",
                   14'074'000, "PKT-L"},
        DecodeCase{"KenwoodDataOffKeepsTheSideband", Config(RigKind::kKenwood, 14'074'000, "PKT-U"), Ascii("DA0;"),
                   "set-data 0", 14'074'000, "USB"},
        DecodeCase{"KenwoodAutoInfo", Config(RigKind::kKenwood), Ascii("AI2;"), "auto-info 2", 14'074'000, "USB"}),
    [](const auto& info) { return std::string(info.param.name); });

// One row of the answer table. The request is sent twice by the test, so it must be one whose
// second answer equals its first: a read, a refusal, or a set confirmed the same way each time.
struct ReplyCase {
  const char* name;
  RigSimConfig config;
  // Signed offset in hertz. It shows in the YAESU2 status alone; the other rows pass 0.
  int clarifierHz;
  bool clarifierTx;
  Bytes request;
  Bytes reply;
};

void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

class RigSimReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(RigSimReply, AnswersByteForByte) {
  const ReplyCase& c = GetParam();
  LinkFolder folder;
  RigSimulatorThread sim(folder.Linked(c.config));
  // Set before the thread starts, so the first status the radio gives already carries the offset.
  sim.SetClarifier(c.clarifierHz, c.clarifierTx);
  sim.Start();
  LineEnd line(sim.LinkPath());
  line.Write(c.request);
  EXPECT_EQ(line.Read(c.reply.size()), c.reply);
  // Asked again, the same answer comes first: nothing followed the first one.
  EXPECT_TRUE(line.NextIsAnswer(c.request, c.reply)) << "more than the answer came back";
}

// ICOM answers swap the two addresses of the request; FB confirms and FA refuses. YAESU2 counts in
// 0.625 Hz: 14,074,000 / 0.625 = 22,518,400, or 01 57 9A 80, and -1230 / 0.625 = -1968, or F8 50
// in 16-bit two's complement. For 7 MHz it is 11,200,000, or 00 AA E6 00, behind the leading byte.
// The Kenwood status shows PKT-L as plain mode 1, because the data flag is asked for separately
// with DA.
INSTANTIATE_TEST_SUITE_P(
    AllKinds, RigSimReply,
    ::testing::Values(
        ReplyCase{"IcomConfirmsAddressedSetFreq", Config(RigKind::kIcom), 0, false,
                  {0xFE, 0xFE, 0x6E, 0xE1, 0x05, 0x00, 0x00, 0x10, 0x07, 0x00, 0xFD},
                  {0xFE, 0xFE, 0xE1, 0x6E, 0xFB, 0xFD}},
        ReplyCase{"IcomRefusesUnknownModeCode", Config(RigKind::kIcom), 0, false,
                  {0xFE, 0xFE, 0x6E, 0x50, 0x06, 0x09, 0xFD}, {0xFE, 0xFE, 0x50, 0x6E, 0xFA, 0xFD}},
        ReplyCase{"IcomReadFreq", Config(RigKind::kIcom, 1'296'000'010), 0, false,
                  {0xFE, 0xFE, 0x6E, 0x50, 0x03, 0xFD},
                  {0xFE, 0xFE, 0x50, 0x6E, 0x03, 0x10, 0x00, 0x00, 0x96, 0x12, 0xFD}},
        ReplyCase{"Ic7300ReadsItsDataFlag", Ic7300("USB-D"), 0, false, {0xFE, 0xFE, 0x6E, 0x50, 0x1A, 0x06, 0xFD},
                  {0xFE, 0xFE, 0x50, 0x6E, 0x1A, 0x06, 0x01, 0x01, 0xFD}},
        ReplyCase{"Ic7300ReadsNoDataFlagOnCw", Ic7300("CW"), 0, false, {0xFE, 0xFE, 0x6E, 0x50, 0x1A, 0x06, 0xFD},
                  {0xFE, 0xFE, 0x50, 0x6E, 0x1A, 0x06, 0x00, 0x00, 0xFD}},
        ReplyCase{"Ic7300ReportsModeAndDataIn26", Ic7300("LSB-D"), 0, false,
                  {0xFE, 0xFE, 0x6E, 0x50, 0x26, 0x00, 0xFD},
                  {0xFE, 0xFE, 0x50, 0x6E, 0x26, 0x00, 0x00, 0x01, 0x01, 0xFD}},
        ReplyCase{"Ic7300ConfirmsTheFlag", Ic7300(), 0, false,
                  {0xFE, 0xFE, 0x6E, 0xE1, 0x1A, 0x06, 0x01, 0x01, 0xFD}, {0xFE, 0xFE, 0xE1, 0x6E, 0xFB, 0xFD}},
        ReplyCase{"Ic7300RefusesTheUnselectedVfo", Ic7300(), 0, false,
                  {0xFE, 0xFE, 0x6E, 0x50, 0x26, 0x01, 0xFD}, {0xFE, 0xFE, 0x50, 0x6E, 0xFA, 0xFD}},
        // Current radios' VFO commands (25 frequency, 26 mode), as Hamlib's IC-7300 backend sends them.
        ReplyCase{"IcomReadSelectedVfoFreq", Config(RigKind::kIcom), 0, false, {0xFE, 0xFE, 0x6E, 0x50, 0x25, 0x00, 0xFD},
                  {0xFE, 0xFE, 0x50, 0x6E, 0x25, 0x00, 0x00, 0x40, 0x07, 0x14, 0x00, 0xFD}},
        ReplyCase{"IcomReadSelectedVfoMode", Config(RigKind::kIcom), 0, false, {0xFE, 0xFE, 0x6E, 0x50, 0x26, 0x00, 0xFD},
                  {0xFE, 0xFE, 0x50, 0x6E, 0x26, 0x00, 0x01, 0x00, 0x01, 0xFD}},
        ReplyCase{"IcomConfirmsSetSelectedVfoFreq", Config(RigKind::kIcom), 0, false,
                  {0xFE, 0xFE, 0x6E, 0x50, 0x25, 0x00, 0x00, 0x00, 0x10, 0x07, 0x00, 0xFD},
                  {0xFE, 0xFE, 0x50, 0x6E, 0xFB, 0xFD}},
        ReplyCase{"IcomRefusesTheUnselectedVfo", Config(RigKind::kIcom), 0, false,
                  {0xFE, 0xFE, 0x6E, 0x50, 0x25, 0x01, 0xFD}, {0xFE, 0xFE, 0x50, 0x6E, 0xFA, 0xFD}},
        ReplyCase{"Yaesu1Status", Config(RigKind::kYaesu1, 14'250'000), 0, false, {0x00, 0x00, 0x00, 0x00, 0x03},
                  {0x01, 0x42, 0x50, 0x00, 0x01}},
        ReplyCase{"Yaesu1StatusPacket", Config(RigKind::kYaesu1, 7'100'000, "PKT"), 0, false,
                  {0x00, 0x00, 0x00, 0x00, 0x03}, {0x00, 0x71, 0x00, 0x00, 0x0C}},
        ReplyCase{"Yaesu2StatusCarriesClarifier", Config(RigKind::kYaesu2), -1230, true,
                  {0x00, 0x00, 0x00, 0x02, 0x10},
                  // 22,518,400 steps of 0.625 Hz; -1968 steps; USB; transmit clarifier on.
                  {0x00, 0x01, 0x57, 0x9A, 0x80, 0xF8, 0x50, 0x01, 0x00, 0x01, 0, 0, 0, 0, 0, 0}},
        ReplyCase{"Yaesu2StatusCwSetsTheFlag", Config(RigKind::kYaesu2, 7'000'000, "CW"), 0, false,
                  {0x00, 0x00, 0x00, 0x02, 0x10},
                  {0x00, 0x00, 0xAA, 0xE6, 0x00, 0x00, 0x00, 0x02, 0x80, 0x00, 0, 0, 0, 0, 0, 0}},
        ReplyCase{"Yaesu3Freq", Config(RigKind::kYaesu3), 0, false, Ascii("FA;"), Ascii("FA014074000;")},
        ReplyCase{"Yaesu3FreqEightDigits", Yaesu3Digits(8), 0, false, Ascii("FA;"), Ascii("FA14074000;")},
        ReplyCase{"Yaesu3Mode", Config(RigKind::kYaesu3, 7'074'000, "PKT-U"), 0, false, Ascii("MD0;"),
                  Ascii("MD0C;")},
        ReplyCase{"Yaesu3RefusesWhatItDoesNotKnow", Config(RigKind::kYaesu3), 0, false, Ascii("IF;"),
                  Ascii("?;")},
        ReplyCase{"KenwoodFreq", Config(RigKind::kKenwood), 0, false, Ascii("FA;"), Ascii("FA00014074000;")},
        ReplyCase{"KenwoodStatus", Config(RigKind::kKenwood, 7'074'000, "PKT-L"), 0, false, Ascii("IF;"),
                  Ascii("IF00007074000     +000000000010000000;")},
        ReplyCase{"KenwoodDataFlag", Config(RigKind::kKenwood, 7'074'000, "PKT-L"), 0, false, Ascii("DA;"),
                  Ascii("DA1;")},
        ReplyCase{"KenwoodModel", Config(RigKind::kKenwood), 0, false, Ascii("ID;"), Ascii("ID023;")},
        ReplyCase{"KenwoodRefusesOldAutoInfo", Config(RigKind::kKenwood), 0, false, Ascii("AI1;"), Ascii("?;")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RigSimIcom, ReportsItsOwnDialAndModeButNotWhatTheControllerSet) {
  auto config = Config(RigKind::kIcom);
  // With confirmations on, the radio would answer the controller's set command below with an FB
  // frame. That frame would stand ahead of the dial answer, and the last check could not tell it
  // from an unwanted report.
  config.icomAcknowledge = false;
  LinkFolder folder;
  RigSimulatorThread sim(folder.Linked(config));
  sim.Start();
  LineEnd line(sim.LinkPath());

  ASSERT_TRUE(sim.SetFrequency(7'074'000));
  // The report goes to address 00, the broadcast, with command 00. Its data 00 40 07 07 00 reads
  // backwards as 0007074000 Hz.
  EXPECT_EQ(line.Read(11), (Bytes{0xFE, 0xFE, 0x00, 0x6E, 0x00, 0x00, 0x40, 0x07, 0x07, 0x00, 0xFD}));
  // The mode stays USB and just the filter is given, yet a report is due: command 01 with mode
  // code 01 and the filter as an extra byte, eight bytes in all.
  ASSERT_TRUE(sim.SetMode("USB", 2));
  EXPECT_EQ(line.Read(8), (Bytes{0xFE, 0xFE, 0x00, 0x6E, 0x01, 0x01, 0x02, 0xFD}));

  // Turning to where the dial already is, or a mode the radio lacks, reports nothing.
  EXPECT_TRUE(sim.SetFrequency(7'074'000));
  // A mode the radio lacks gives false, while a turn to the present frequency counts as success.
  // Both leave the line silent.
  EXPECT_FALSE(sim.SetMode("PKT-FM"));
  // Neither does a change the controller made.
  line.Write({0xFE, 0xFE, 0x6E, 0x50, 0x00, 0x00, 0x00, 0x07, 0x21, 0x00, 0xFD});
  // Waiting here makes sure the radio has dealt with the set before it is asked for its dial, so
  // the answer must be the new 21.070 MHz.
  ASSERT_TRUE(sim.WaitForCommand("set-freq 21070000", kPatience));
  // Asked for its dial, the answer is the first thing on the line: none of the above reported.
  EXPECT_TRUE(line.NextIsAnswer({0xFE, 0xFE, 0x6E, 0x50, 0x03, 0xFD},
                                {0xFE, 0xFE, 0x50, 0x6E, 0x03, 0x00, 0x00, 0x07, 0x21, 0x00, 0xFD}));
}

TEST(RigSimIcom, Ic7300KnobReportsTheBaseModeAndTheFlagIsAskedApart) {
  auto config = Ic7300();
  config.icomAcknowledge = false;
  LinkFolder folder;
  RigSimulatorThread sim(folder.Linked(config));
  sim.Start();
  LineEnd line(sim.LinkPath());
  ASSERT_TRUE(sim.SetMode("USB-D"));
  // Seven bytes, since no filter was given. USB and USB-D share mode code 01, so the report does
  // not reveal the data flag; a controller has to ask for it with 1A 06, as the next step does.
  EXPECT_EQ(line.Read(7), (Bytes{0xFE, 0xFE, 0x00, 0x6E, 0x01, 0x01, 0xFD}));
  EXPECT_TRUE(line.NextIsAnswer({0xFE, 0xFE, 0x6E, 0x50, 0x1A, 0x06, 0xFD},
                                {0xFE, 0xFE, 0x50, 0x6E, 0x1A, 0x06, 0x01, 0x01, 0xFD}));
  EXPECT_FALSE(sim.SetMode("CW-D"));  // CW has no data form
  // Leaving USB-D for CW also drops the flag: the mode reads back as plain "CW", and the report
  // carries code 03.
  ASSERT_TRUE(sim.SetMode("CW"));
  EXPECT_EQ(line.Read(7), (Bytes{0xFE, 0xFE, 0x00, 0x6E, 0x01, 0x03, 0xFD}));
  EXPECT_EQ(sim.Mode(), "CW");
}

TEST(RigSimYaesu, PolledRadiosKeepQuietUntilAsked) {
  // Each radio's request for its state and its answer at 21.074 MHz USB.
  const struct {
    RigKind kind;
    Bytes ask;
    Bytes answer;
  } cases[] = {
      {RigKind::kYaesu1, {0x00, 0x00, 0x00, 0x00, 0x03}, {0x02, 0x10, 0x74, 0x00, 0x01}},
      // 33,718,400 steps of 0.625 Hz.
      {RigKind::kYaesu2,
       {0x00, 0x00, 0x00, 0x02, 0x10},
       {0x00, 0x02, 0x02, 0x80, 0x80, 0x00, 0x00, 0x01, 0x00, 0x00, 0, 0, 0, 0, 0, 0}},
      {RigKind::kYaesu3, Ascii("FA;"), Ascii("FA021074000;")},
  };
  for (const auto& c : cases) {
    // Names the radio in any failure inside the loop, as the checks read the same for all three.
    SCOPED_TRACE(RigKindName(c.kind));
    LinkFolder folder;
    RigSimulatorThread sim(folder.Linked(Config(c.kind)));
    sim.Start();
    LineEnd line(sim.LinkPath());
    // The dial really moves, from the default 14.074 MHz, so a radio that reported its own changes
    // would have something to say here.
    ASSERT_TRUE(sim.SetFrequency(21'074'000));
    // The turn was not reported: the answer to the first question is the first thing on the line.
    EXPECT_TRUE(line.NextIsAnswer(c.ask, c.answer));
  }
}

TEST(RigSimYaesu, StaleBytesOfABrokenCommandDoNotShiftTheNextOne) {
  LinkFolder folder;
  // The plain simulator, without its thread, does nothing until Pump is called. That lets the test
  // decide what time it is.
  RigSimulator sim(folder.Linked(Config(RigKind::kYaesu1)));
  LineEnd line(sim.LinkPath());
  // Waits until the bytes have reached the simulator's end of the terminal and then hands over the
  // given time. Without the poll, Pump could run before they arrived and find nothing.
  auto pumpAt = [&](SimClock::time_point now) {
    pollfd pfd{sim.MasterFd(), POLLIN, 0};
    ASSERT_EQ(::poll(&pfd, 1, static_cast<int>(std::chrono::milliseconds(kPatience).count())), 1);
    sim.Pump(now);
  };
  const auto start = SimClock::now();
  line.Write({0x00, 0x00});  // a command broken off after two bytes
  // This pump has to happen between the two writes, so that the two stray bytes are taken in at
  // the starting time. Otherwise all seven could arrive together with no gap to notice.
  pumpAt(start);
  line.Write({0x01, 0x40, 0x74, 0x00, 0x01});
  // The pause exists just in the time passed in, one millisecond over the limit, so the test need
  // not sleep. Were the stray bytes kept, the first five would be 00 00 01 40 74 and be taken for
  // a command with opcode 74.
  pumpAt(start + SimRig::kPartialCommandTimeout + 1ms);
  auto received = sim.TakeReceived();
  // Stops the test if the count is wrong, before the entries are indexed.
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].text, "noise");
  EXPECT_EQ(received[0].raw, (Bytes{0x00, 0x00}));
  EXPECT_EQ(received[1].text, "set-freq 14074000");
}

TEST(RigSimConfigTest, RefusesWhatTheRadioCannotBe) {
  struct Case {
    RigSimConfig config;
    const char* fault;
  };
  auto withMode = Config(RigKind::kYaesu3, 14'074'000, "WFM");
  // The YAESU1 frequency field is eight BCD digits in steps of 10 Hz, so it ends at 999,999,990
  // Hz; 1 GHz is the first value that needs a ninth digit.
  auto tooHigh = Config(RigKind::kYaesu1, 1'000'000'000);
  // Address 00 is the one that reports are broadcast to, so a radio cannot have it as its own.
  auto broadcastAddress = IcomAt(0x00);
  LinkFolder folder;
  for (const auto& c : {Case{folder.Linked(withMode), "unknown"}, Case{folder.Linked(tooHigh), "fit"},
                        Case{folder.Linked(broadcastAddress), "address"},
                        // Data modes are an IC-7300's, not every ICOM radio's.
                        Case{folder.Linked(Config(RigKind::kIcom, 14'074'000, "USB-D")), "unknown"},
                        Case{folder.Linked(Yaesu3Digits(0)), "digit"},
                        // A terminal is only ever handed out through a link.
                        Case{Config(RigKind::kIcom), "link"}}) {
    // The constructor itself must throw, so it runs inside a lambda that the matcher calls. The
    // fault is just a fragment of the message, enough to show that the refusal came for the
    // expected reason.
    EXPECT_THAT([&] { RigSimulator sim(c.config); }, ::testing::ThrowsMessage<std::invalid_argument>(
                                                        ::testing::HasSubstr(c.fault)));
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));  // nothing was left behind
}

class RigSimLink : public ::testing::Test {
 protected:
  LinkFolder folder;
  // A reference into the folder above, so it must stay declared after it: members are initialised
  // in order of declaration.
  const std::filesystem::path& m_dir = folder.Path();
};

TEST_F(RigSimLink, ReplacesAnOldLinkRefusesAFileAndRemovesItsOwn) {
  const auto link = m_dir / "rig1";
  // The old link leads nowhere, like one whose terminal is gone. The simulator must replace it
  // though its target does not exist.
  std::filesystem::create_symlink("/nonexistent", link);
  {
    auto config = Config(RigKind::kYaesu3);
    config.linkPath = link;
    RigSimulator sim(config);
    EXPECT_EQ(std::filesystem::read_symlink(link), sim.SlavePath());
  }
  // Looks at the link itself. Following it would report a missing file even if the link had been
  // left behind, because the terminal it named is gone with the simulator.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));

  const auto file = m_dir / "settings.ini";
  std::ofstream(file) << "[Rig1]\n";
  auto config = Config(RigKind::kIcom);
  config.linkPath = file;
  // A regular file in the link's place is not the simulator's to remove. Construction fails, and
  // the check below finds the file still there.
  EXPECT_THROW(RigSimulator sim(config), std::system_error);
  EXPECT_TRUE(std::filesystem::is_regular_file(file));
}

#ifdef TAVRO_BIN_DIR
// The program: prints its terminal, prints what it receives, turns its dial from standard input
// and cleans up when standard input ends.
TEST_F(RigSimLink, ProgramPrintsReceivedCommandsAndTakesKnobCommands) {
  const auto link = m_dir / "icom";
  int toChild[2];
  int fromChild[2];
  ASSERT_EQ(::pipe(toChild), 0);
  ASSERT_EQ(::pipe(fromChild), 0);
  const std::string program = std::string(TAVRO_BIN_DIR) + "/tavro-rigsim";
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  // The child turns the pipes into its standard input and output, then becomes the program. If
  // that fails it leaves through _exit with 127, so that it does not run on as a second copy of
  // the test.
  if (pid == 0) {
    ::dup2(toChild[0], STDIN_FILENO);
    ::dup2(fromChild[1], STDOUT_FILENO);
    ::close(toChild[1]);
    ::close(fromChild[0]);
    ::execl(program.c_str(), program.c_str(), "--kind", "icom", "--address", "94", "--link", link.c_str(),
            "--no-ack", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(toChild[0]);
  ::close(fromChild[1]);
  // The stream takes over the descriptor, so fclose at the end closes both.
  FILE* out = ::fdopen(fromChild[0], "r");
  auto nextLine = [&] {
    // fgets keeps the line end, which is why the expected lines end in one. When the program has
    // closed its output, "<end>" comes back and fails the comparison instead of the test waiting
    // on.
    char buf[512] = {};
    return std::fgets(buf, sizeof buf, out) ? std::string(buf) : std::string("<end>");
  };

  // This read blocks until the program has printed its terminal. It comes before the link is used,
  // as the program needs time to start and create it.
  const std::string first = nextLine();
  ASSERT_THAT(first, ::testing::StartsWith("pty /dev/pts/"));
  // Cutting off the four characters of "pty " leaves the terminal's path and the line end, which
  // the link's target has to match.
  EXPECT_EQ(std::filesystem::read_symlink(link).string() + "\n", first.substr(4));
  {
    LineEnd line(link);
    line.Write({0xFE, 0xFE, 0x94, 0x50, 0x00, 0x00, 0x40, 0x07, 0x14, 0x00, 0xFD});
    // The program was started with address 94 and answers to that. Because of --no-ack this set
    // leaves no confirmation on the line, so the knob reports read below come first.
    EXPECT_EQ(nextLine(), "rx set-freq 14074000 [FE FE 94 50 00 00 40 07 14 00 FD]\n");

    const std::string knob = "freq 3573000\nmode CW\n";
    ASSERT_EQ(::write(toChild[1], knob.data(), knob.size()), static_cast<ssize_t>(knob.size()));
    // Two reports in the order of the knob commands: 11 bytes for the frequency, where 00 30 57 03
    // 00 reads backwards as 0003573000 Hz, and 7 for the mode.
    EXPECT_EQ(line.Read(18), (Bytes{0xFE, 0xFE, 0x00, 0x94, 0x00, 0x00, 0x30, 0x57, 0x03, 0x00, 0xFD,  //
                                    0xFE, 0xFE, 0x00, 0x94, 0x01, 0x03, 0xFD}));
  }
  ::close(toChild[1]);  // end of standard input ends the program
  int status = 0;
  // Collects the exit status and makes sure the program is done before the link is looked for; it
  // may still be tidying up when its input ends.
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  std::fclose(out);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
}

TEST(RigSimProgram, RefusesToStartWithoutALinkToHandItsTerminalOutThrough) {
  // Standard error is joined to standard output because popen passes on just the latter. Input
  // from /dev/null ends at once, so a program that started after all would finish instead of
  // hanging the test.
  FILE* run = ::popen((std::string(TAVRO_BIN_DIR) + "/tavro-rigsim --kind icom 2>&1 </dev/null").c_str(), "r");
  ASSERT_NE(run, nullptr);
  std::string output;
  char buffer[512];
  // Reads to the end of the output before pclose. Leaving early could close the pipe while the
  // program was still writing and change how it ends.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, run)) > 0;) output.append(buffer, n);
  const int status = ::pclose(run);
  // pclose gives the status in the form waitpid does, hence the same macros. The program has to
  // end by itself with code 2, not by a signal.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
  EXPECT_THAT(output, ::testing::HasSubstr("--link is required"));
  // A line starting the way the terminal is announced would mean that one had been handed out in
  // spite of the refusal.
  EXPECT_THAT(output, ::testing::Not(::testing::HasSubstr("pty ")));
}
#endif

}  // namespace
}  // namespace tavro::rigsim
