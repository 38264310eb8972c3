#include "protocols/kenwood.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace tavro::kenwood {
namespace {

using Kind = Report::Kind;

// Every message the splitter hands out for `bytes` fed in pieces of `piece` bytes.
std::vector<std::string> SplitAll(std::string_view bytes, std::size_t piece, MessageSplitter& splitter) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    for (char c : bytes.substr(at, piece)) {
      if (const auto message = splitter.Push(static_cast<std::uint8_t>(c))) out.emplace_back(*message);
    }
  }
  return out;
}

TEST(KenwoodFrequency, ElevenDigitFieldBothWays) {
  struct Case {
    double mhz;
    std::optional<std::string> command;
  };
  const Case cases[] = {
      {7.074, "FA00007074000;"},
      {14.074, "FA00014074000;"},  // 14073999.999... in binary
      {0.0, "FA00000000000;"},
      {1296.2, "FA01296200000;"},
      {99999.999999, "FA99999999999;"},  // the widest value of the field
      {100000.0, std::nullopt},
      {-0.000001, std::nullopt},
      {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
      {std::numeric_limits<double>::infinity(), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(BuildFrequency(c.mhz), c.command) << c.mhz;
  EXPECT_EQ(BuildFrequencyHz(kMaxFrequencyHz + 1), std::nullopt);

  struct Field {
    std::string_view field;
    std::optional<std::uint64_t> hz;
  };
  const Field fields[] = {
      {"00007074000", 7074000},  {"99999999999", kMaxFrequencyHz},
      {"0007074000", std::nullopt},   // ten digits
      {"000007074000", std::nullopt},  // twelve
      {"0000707400+", std::nullopt},  {"-0007074000", std::nullopt},
      {"0000 074000", std::nullopt},  {"", std::nullopt},
  };
  for (const auto& f : fields) EXPECT_EQ(HzFromField(f.field), f.hz) << f.field;

  // The program's frequency text: six decimals, the last always 0.
  EXPECT_EQ(MHzText(7074000), "7.074000");
  EXPECT_EQ(MHzText(14074123), "14.074120");
  EXPECT_EQ(MHzText(0), "0.000000");
}

TEST(KenwoodModes, SendTablesByDataCommand) {
  using DC = DataCommand;
  struct Case {
    std::string_view name;
    double mhz;
    DC command;
    std::optional<ModeCode> code;
  };
  const Case cases[] = {
      {"USB", 14.0, DC::kNone, ModeCode{'2', {}}},
      {"USB", 14.0, DC::kDA, ModeCode{'2', 0}},  // clears a data flag left on
      {"USB", 14.0, DC::kDT, ModeCode{'2', {}}},
      {"SSB", 7.0, DC::kNone, ModeCode{'1', {}}},
      {"SSB", 14.0, DC::kNone, ModeCode{'2', {}}},
      {"CW", 7.0, DC::kDA, ModeCode{'3', {}}},  // no data form: no flag
      {"CW-R", 7.0, DC::kNone, ModeCode{'7', {}}},
      {"AM", 7.0, DC::kNone, ModeCode{'5', {}}},
      {"FM", 29.0, DC::kDA, ModeCode{'4', 0}},
      {"RTTY", 14.0, DC::kNone, ModeCode{'6', {}}},
      {"FSK-R", 14.0, DC::kDA, ModeCode{'9', {}}},
      {"PKT-U", 14.0, DC::kDA, ModeCode{'2', 1}},
      {"PKT-L", 7.0, DC::kDA, ModeCode{'1', 1}},
      {"PKT-FM", 29.0, DC::kDA, ModeCode{'4', 1}},
      {"PKT-U", 14.0, DC::kDT, ModeCode{'6', 0}},  // Elecraft DATA A
      {"PKT-L", 7.0, DC::kDT, ModeCode{'9', 0}},
      {"RTTY", 14.0, DC::kDT, ModeCode{'6', 2}},  // Elecraft FSK D, not Kenwood's FSK code
      {"PSK", 14.0, DC::kDT, ModeCode{'6', 3}},
      {"PKT-U", 14.0, DC::kNone, std::nullopt},  // no data flag: no code
      {"PKT-FM", 29.0, DC::kDT, std::nullopt},
      {"PSK", 14.0, DC::kDA, std::nullopt},
      {"WFM", 88.0, DC::kDA, std::nullopt},
      {"", 7.0, DC::kDA, std::nullopt},
      {"usb", 14.0, DC::kNone, std::nullopt},  // names are case-sensitive
  };
  for (const auto& c : cases) EXPECT_EQ(SendModeCode(c.name, c.mhz, c.command), c.code) << c.name;
  EXPECT_EQ(BuildMode('2'), "MD2;");
  EXPECT_EQ(BuildDataFlag(DC::kDA, 1), "DA1;");
  EXPECT_EQ(BuildDataFlag(DC::kDT, 0), "DT0;");
  EXPECT_EQ(BuildDataFlag(DC::kNone, 1), std::nullopt);
  EXPECT_EQ(BuildDataFlag(DC::kDA, 10), std::nullopt);
  EXPECT_EQ(BuildAutoInfo(kAutoInfoOn), "AI2;");
}

TEST(KenwoodModes, ReceiveTablesWithDataFlag) {
  using DC = DataCommand;
  struct Case {
    char mode;
    int data;
    DC command;
    std::string_view name;
  };
  const Case cases[] = {
      {'1', kDataUnknown, DC::kNone, "LSB"}, {'2', 0, DC::kDA, "USB"},     {'2', 1, DC::kDA, "PKT-U"},
      {'1', 1, DC::kDA, "PKT-L"},            {'4', 1, DC::kDA, "PKT-FM"},  {'3', 1, DC::kDA, "CW"},
      {'6', 1, DC::kDA, "FSK"},              {'7', 0, DC::kNone, "CW-R"},  {'9', 0, DC::kNone, "FSK-R"},
      {'6', 0, DC::kDT, "PKT-U"},            {'6', 2, DC::kDT, "FSK"},     {'6', 3, DC::kDT, "PSK"},
      {'6', kDataUnknown, DC::kDT, "PKT-U"}, {'9', 0, DC::kDT, "PKT-L"},   {'2', 1, DC::kDT, "USB"},
      {'2', 1, DC::kNone, "USB"},            {'8', 0, DC::kNone, ""},      {'0', 0, DC::kDA, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ReceiveModeName(c.mode, c.data, c.command), c.name) << c.mode << c.data;
}

TEST(KenwoodStatus, BuildsAndDecodesThe38CharacterAnswer) {
  Status s;
  s.hz = 14074000;
  s.ritHz = -120;
  s.rit = true;
  s.memory = 5;
  s.mode = '2';
  s.split = true;
  s.toneNumber = 8;
  const auto text = BuildStatus(s);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "IF00014074000     -012010005020010080;");
  EXPECT_EQ(text->size(), static_cast<std::size_t>(kStatusLength));
  const auto message = SplitCommand(*text);
  ASSERT_TRUE(message);
  const auto decoded = DecodeStatus(message->params);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->hz, 14074000u);
  EXPECT_EQ(decoded->ritHz, -120);
  EXPECT_TRUE(decoded->rit && decoded->split && !decoded->transmitting);
  EXPECT_EQ(decoded->memory, 5);
  EXPECT_EQ(decoded->mode, '2');
  EXPECT_EQ(decoded->toneNumber, 8);

  // Fields that do not fit are refused rather than cut.
  for (auto bad : {Status{.hz = kMaxFrequencyHz + 1}, Status{.ritHz = 10000}, Status{.memory = 1000},
                   Status{.mode = 'x'}, Status{.toneNumber = 100}, Status{.shift = 10}}) {
    EXPECT_EQ(BuildStatus(bad), std::nullopt);
  }
  // A status whose frequency or mode is not of its form is no status.
  const std::string good(message->params);
  for (std::size_t at : {0u, 10u, 27u}) {
    std::string broken = good;
    broken[at] = 'x';
    EXPECT_EQ(DecodeStatus(broken), std::nullopt) << at;
  }
  EXPECT_EQ(DecodeStatus(good.substr(1)), std::nullopt);
  EXPECT_EQ(DecodeStatus(good + "0"), std::nullopt);

  // An Elecraft K3 fills the same 38 characters with blanks where a Kenwood has digits.
  const auto k3 = SplitCommand("IF00007074000     -005000 0102000101 ;");
  ASSERT_TRUE(k3);
  const auto fromK3 = DecodeStatus(k3->params);
  ASSERT_TRUE(fromK3);
  EXPECT_EQ(fromK3->hz, 7074000u);
  EXPECT_EQ(fromK3->mode, '2');
  EXPECT_EQ(fromK3->ritHz, -50);
  EXPECT_EQ(fromK3->memory, 1);
  EXPECT_EQ(ParseReport("IF00007074000     -005000 0102000101 ;").kind, Kind::kStatus);
}

TEST(KenwoodReports, ParsesEachReportAndRefusesMalformedOnes) {
  using DC = DataCommand;
  struct Case {
    std::string_view message;
    Kind kind;
    std::uint64_t hz = 0;
    char mode = 0;
    int value = 0;
    DC command = DC::kNone;
  };
  const Case cases[] = {
      {"FA00007074000;", Kind::kFrequency, 7074000},
      {"fa00007074000;", Kind::kFrequency, 7074000},  // command letters in either case
      {"MD2;", Kind::kMode, 0, '2'},
      {"IF00014074000     +000000000020000000;", Kind::kStatus, 14074000, '2'},
      {"DA1;", Kind::kDataFlag, 0, 0, 1, DC::kDA},
      {"DT3;", Kind::kDataFlag, 0, 0, 3, DC::kDT},
      {"AI2;", Kind::kAutoInfo, 0, 0, 2},
      {"ID023;", Kind::kIdentity, 0, 0, 23},
      {"?;", Kind::kRefused},
      // Malformed or not read here.
      {"FA;", Kind::kIgnored},               // a question, not a report
      {"FA0007074000;", Kind::kIgnored},     // ten digits
      {"FA00007074000", Kind::kIgnored},     // no ";"
      {"FB00007074000;", Kind::kIgnored},    // VFO B is not followed
      {"MD;", Kind::kIgnored},
      {"MD22;", Kind::kIgnored},
      {"MDx;", Kind::kIgnored},
      {"DA;", Kind::kIgnored},
      {"AI10;", Kind::kIgnored},
      {"IF00014074000;", Kind::kIgnored},
      {"?x;", Kind::kIgnored},
      {"E;", Kind::kIgnored},
      {";", Kind::kIgnored},
      {"", Kind::kIgnored},
      {"F\x01" "00007074000;", Kind::kIgnored},
      {"FA000070;74000;", Kind::kIgnored},  // two messages are not one
  };
  for (const auto& c : cases) {
    const Report r = ParseReport(c.message);
    EXPECT_EQ(r.kind, c.kind) << c.message;
    if (r.kind != c.kind || c.kind == Kind::kIgnored) continue;
    EXPECT_EQ(r.hz, c.hz) << c.message;
    EXPECT_EQ(r.mode, c.mode) << c.message;
    EXPECT_EQ(r.value, c.value) << c.message;
    EXPECT_EQ(r.dataCommand, c.command) << c.message;
  }
}

TEST(KenwoodSplitter, GathersMessagesAcrossReadsInAnyPieces) {
  const std::string_view line = "FA00007074000;MD2;\r\nIF00014074000     +000000000020000000;DA1;";
  const std::vector<std::string> expected{"FA00007074000;", "MD2;", "IF00014074000     +000000000020000000;", "DA1;"};
  for (std::size_t piece : {1u, 2u, 3u, 7u, 13u, 64u}) {
    MessageSplitter splitter;
    EXPECT_EQ(SplitAll(line, piece, splitter), expected) << piece;
    EXPECT_EQ(splitter.Pending(), 0);
    EXPECT_EQ(splitter.Dropped(), 0);
  }
  // A message cut off by a reset does not glue onto the next one.
  MessageSplitter splitter;
  EXPECT_TRUE(SplitAll("FA0000", 1, splitter).empty());
  EXPECT_EQ(splitter.Pending(), 6);
  splitter.Reset();
  EXPECT_EQ(SplitAll("MD3;", 1, splitter), std::vector<std::string>{"MD3;"});
}

TEST(KenwoodSplitter, StaysBoundedAgainstNoiseAndReportsWithoutEnd) {
  // A report that never ends: the buffer never grows past its limit, and the line recovers at
  // the first ";" after the noise.
  MessageSplitter splitter;
  for (int i = 0; i < 100000; ++i) {
    EXPECT_FALSE(splitter.Push('7'));
    ASSERT_LT(splitter.Pending(), kMessageLimit);
  }
  EXPECT_EQ(splitter.Dropped(), 1);
  EXPECT_TRUE(SplitAll("0000;", 1, splitter).empty());  // the tail of the noise goes with it
  EXPECT_EQ(SplitAll("MD2;", 1, splitter), std::vector<std::string>{"MD2;"});

  // A byte that is no character spoils its message alone; stray bytes between messages are skipped.
  MessageSplitter noisy;
  const std::string garbage = std::string("\x00\xFF", 2) + "FA000\x80" "07074000;MD1;\xFE\nMD2;";
  EXPECT_EQ(SplitAll(garbage, 3, noisy), (std::vector<std::string>{"MD1;", "MD2;"}));
  EXPECT_EQ(noisy.Dropped(), 1);

  // A message of exactly the limit still comes through; one byte more does not.
  const std::string longest = "ZZ" + std::string(kMessageLimit - 3, '0') + ";";
  MessageSplitter edge;
  EXPECT_EQ(SplitAll(longest, 5, edge), std::vector<std::string>{longest});
  EXPECT_TRUE(SplitAll("Z" + longest, 5, edge).empty());
  EXPECT_EQ(SplitAll("MD2;", 1, edge), std::vector<std::string>{"MD2;"});
}

TEST(KenwoodCommands, SplitServesTheRadioSide) {
  // What a simulated radio reads from a controller, through the same splitter and fields.
  MessageSplitter splitter;
  const auto messages = SplitAll("AI2;FA;fa00014074000;MD;DA1;IF;", 4, splitter);
  ASSERT_EQ(messages.size(), 6u);
  const auto ai = SplitCommand(messages[0]);
  ASSERT_TRUE(ai);
  EXPECT_TRUE(CommandIs(*ai, "AI"));
  EXPECT_EQ(FlagFromField(ai->params), 2);
  const auto ask = SplitCommand(messages[1]);
  ASSERT_TRUE(ask);
  EXPECT_TRUE(CommandIs(*ask, "FA") && ask->params.empty());
  const auto set = SplitCommand(messages[2]);
  ASSERT_TRUE(set);
  EXPECT_TRUE(CommandIs(*set, "FA"));
  EXPECT_EQ(HzFromField(set->params), 14074000u);
  EXPECT_EQ(SplitCommand(messages[5])->params, "");
  EXPECT_FALSE(SplitCommand("F;"));
  EXPECT_FALSE(SplitCommand("1A;"));
}

TEST(KenwoodModels, DataCommandByIdentity) {
  EXPECT_EQ(DataCommandOfModel(17), DataCommand::kDT);
  EXPECT_EQ(DataCommandOfModel(23), DataCommand::kDA);
  EXPECT_EQ(DataCommandOfModel(24), DataCommand::kDA);
  EXPECT_EQ(DataCommandOfModel(19), DataCommand::kNone);  // TS-2000
  EXPECT_EQ(DataCommandOfModel(20), DataCommand::kNone);  // TS-480
}

}  // namespace
}  // namespace tavro::kenwood
