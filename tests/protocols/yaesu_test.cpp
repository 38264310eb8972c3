/*
 * Checks the conversions between radio bytes or text and MHz frequencies, mode names and clarifier
 * offsets for three command dialects. Dialect 1 replies are five binary bytes, dialect 2 status
 * blocks are sixteen, and dialect 3 messages are text ending in a semicolon. Most tests walk a
 * table of literal inputs and expected results, so a new case is usually one row. Receive and
 * stall state is local to each test, but within a test the calls build on each other and their
 * order matters.
 */
#include "protocols/yaesu.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

namespace tavro::yaesu {
namespace {

using Cmd = Command;

// The first four bytes hold eight decimal digits, high pair first, counting 10 Hz steps: 01 42 50
// 00 is 1425000 steps, or 14.250000 MHz. The low nibble of the fifth byte selects the mode.
TEST(Yaesu1Reply, DecodesFrequencyAndMode) {
  struct Case {
    std::array<std::uint8_t, 5> reply;
    std::optional<std::string> freq;  // nullopt: the reply is ignored
    std::string mode;
  };
  const Case cases[] = {
      {{0x01, 0x42, 0x50, 0x00, 0x01}, "14.250000", "USB"},
      {{0x00, 0x71, 0x00, 0x00, 0x0C}, "7.100000", "PKT"},
      {{0x00, 0x00, 0x00, 0x00, 0x03}, std::nullopt, ""},    // our poll read back
      {{0x00, 0x71, 0x00, 0x00, 0x25}, std::nullopt, ""},    // mode 5 has no name
      {{0x00, 0x71, 0x00, 0x00, 0x81}, "7.100000", "USB"},   // only the low nibble counts
      {{0x00, 0x04, 0x75, 0x00, 0x08}, "0.475000", "FM"},    // two leading zeros give way
      {{0x43, 0x01, 0x00, 0x00, 0x08}, "430.100000", "FM"},
      {{0x04, 0x00, 0x00, 0x00, 0x00}, "40.000000", "LSB"},  // the second zero stays after a 4
      {{0x01, 0x4A, 0x50, 0x00, 0x01}, std::nullopt, ""},    // a nibble above 9: no frequency
      {{0xF0, 0x00, 0x00, 0x00, 0x01}, std::nullopt, ""},
      {{0x00, 0x71, 0x00, 0x0F, 0x01}, std::nullopt, ""},    // the 10 Hz digit counts too
  };
  for (const auto& c : cases) {
    const Decoded d = DecodeYaesu1Reply(c.reply.data());
    EXPECT_EQ(d.freq, c.freq);
    // Frequency and mode stand or fall together, so a rejected reply must leave the mode unset
    // too, not just empty.
    EXPECT_EQ(d.mode, c.freq ? std::optional<std::string>(c.mode) : std::nullopt);
  }
}

TEST(Yaesu1Reply, LengthRules) {
  ReceiveState state;
  state.rxCount = 4;
  EXPECT_FALSE(TakeYaesu1Reply(state).freq);
  EXPECT_EQ(state.rxCount, 4);  // waits for the fifth byte
  state.rxBuffer = {0x01, 0x42, 0x50, 0x00, 0x01, 0x00};
  state.rxCount = 6;
  EXPECT_FALSE(TakeYaesu1Reply(state).freq);
  EXPECT_EQ(state.rxCount, 0);  // over-long: discarded
  // Discarding reset only the count. The first five bytes are still in the buffer, so raising the
  // count to 5 presents them as a complete reply.
  state.rxCount = 5;
  EXPECT_EQ(TakeYaesu1Reply(state).freq, "14.250000");
  EXPECT_EQ(state.rxCount, 0);
}

// Both dialects send eight decimal digits of 10 Hz steps, then a command byte. 14.074 MHz is
// 01407400: dialect 1 sends 01 40 74 00, while dialect 2 reverses the byte pairs to 00 74 40 01.
// The digits within a pair keep their order.
TEST(YaesuFrequencyCommands, BinaryDialects) {
  EXPECT_EQ(BuildYaesu1Frequency(14.074), (Cmd{0x01, 0x40, 0x74, 0x00, 0x01}));
  EXPECT_EQ(BuildYaesu2Frequency(14.074), (Cmd{0x00, 0x74, 0x40, 0x01, 0x0A}));
  EXPECT_EQ(BuildYaesu1Frequency(999.99999), (Cmd{0x99, 0x99, 0x99, 0x99, 0x01}));
  EXPECT_EQ(BuildYaesu1Frequency(0.0), (Cmd{0x00, 0x00, 0x00, 0x00, 0x01}));
  EXPECT_EQ(BuildYaesu2Frequency(7.00001), (Cmd{0x01, 0x00, 0x70, 0x00, 0x0A}));
  // 1000 MHz would need a ninth digit, and -0.00001 is a single step below zero. NaN fails every
  // ordered comparison, so a range check has to be written so that it rejects NaN as well.
  for (double freqMHz : {1000.0, -0.00001, std::numeric_limits<double>::quiet_NaN(), 1e12}) {
    EXPECT_FALSE(BuildYaesu1Frequency(freqMHz)) << freqMHz;
    EXPECT_FALSE(BuildYaesu2Frequency(freqMHz)) << freqMHz;
  }
}

// The first call only records the length, so giving up takes twelve calls in total. Both fields
// are then cleared, ready for a fresh start.
TEST(Yaesu1Stall, GivesUpOnTheEleventhUnchangedCycle) {
  StallState stall;
  EXPECT_FALSE(CountStall(stall, 3));  // first sight of the length
  for (int cycle = 1; cycle <= 10; ++cycle) EXPECT_FALSE(CountStall(stall, 3)) << cycle;
  EXPECT_TRUE(CountStall(stall, 3));
  EXPECT_EQ(stall.stallCount, 0);
  EXPECT_EQ(stall.stallLength, 0);
}

TEST(Yaesu1Stall, GrowthRestartsTheCount) {
  StallState stall;
  CountStall(stall, 2);
  // Ten repeats bring the state to the brink: one more call with 2 would give up. A call with 3
  // instead restarts the count and becomes the new length to watch.
  for (int cycle = 0; cycle < 10; ++cycle) CountStall(stall, 2);
  EXPECT_FALSE(CountStall(stall, 3));
  EXPECT_EQ(stall.stallCount, 0);
  EXPECT_EQ(stall.stallLength, 3);
}

// Builds a status block with the frequency in bytes 1 to 4 and the signed clarifier in bytes 5 and
// 6, both high byte first. Bytes 7 to 9 carry the mode and flags under test.
std::array<std::uint8_t, 16> Status(std::uint32_t units, std::int16_t clarifier, std::uint8_t b7, std::uint8_t b8,
                                    std::uint8_t b9) {
  // Going through unsigned gives the two's complement bytes without shifting a negative number:
  // -1968 becomes F8 50.
  const auto c = static_cast<std::uint16_t>(clarifier);
  return {0x00, static_cast<std::uint8_t>(units >> 24), static_cast<std::uint8_t>(units >> 16),
          static_cast<std::uint8_t>(units >> 8), static_cast<std::uint8_t>(units),
          static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c), b7, b8, b9, 0, 0, 0, 0, 0, 0};
}

TEST(Yaesu2Status, DecodesFrequencyClarifierAndMode) {
  struct Case {
    std::array<std::uint8_t, 16> status;
    const char* freq;
    const char* mode;
    double clarifierHz;
    std::uint8_t clarifierTx;
  };
  // The clarifier uses the same 0.625 Hz unit, so 1968 decodes to 1230 Hz. The CW rows differ in
  // the top bit of byte 8, which picks CW over CW-R, and 0xFE in byte 9 shows that only its lowest
  // bit sets clarifierTx.
  const Case cases[] = {
      {Status(22518400, 0, 1, 0x00, 0x00), "14.074000", "USB", 0.0, 0},
      {Status(11360000, 1968, 2, 0x00, 0x01), "7.100000", "CW-R", 1230.0, 1},
      {Status(11360000, -1968, 2, 0x80, 0xFE), "7.100000", "CW", -1230.0, 0},
      {Status(0xFFFFFFFFu, 0, 9, 0x00, 0x00), "2684.354560", "SSB", 0.0, 0},  // 0.625 Hz units
      {Status(16, 0, 0, 0x00, 0x00), "0.000010", "LSB", 0.0, 0},  // five decimals
  };
  for (const auto& c : cases) {
    const Yaesu2Status s = DecodeYaesu2Status(c.status.data());
    EXPECT_EQ(s.freq, c.freq);
    EXPECT_EQ(s.mode, c.mode);
    EXPECT_DOUBLE_EQ(s.clarifierHz, c.clarifierHz);
    EXPECT_EQ(s.clarifierTx, c.clarifierTx);
  }
}

// The offset is sent as four digits of 10 Hz steps, low pair first: 1230 Hz is 0123, hence 23 01.
// The third byte is FF for minus, and the fourth is FF in the offset command but 80 plus tx in the
// switch command. Fractions of a step are cut off, so 9.999 Hz gives zero.
TEST(Yaesu2Clarifier, OffsetThenSwitch) {
  struct Case {
    double hz;
    std::uint8_t tx;
    Cmd offset;
    Cmd onOff;
  };
  const Case cases[] = {
      {1230.0, 0, {0x23, 0x01, 0x00, 0xFF, 0x09}, {0x23, 0x01, 0x00, 0x80, 0x09}},
      {1230.0, 1, {0x23, 0x01, 0x00, 0xFF, 0x09}, {0x23, 0x01, 0x00, 0x81, 0x09}},
      {-1230.0, 0, {0x23, 0x01, 0xFF, 0xFF, 0x09}, {0x23, 0x01, 0xFF, 0x80, 0x09}},
      {-5.0, 1, {0x00, 0x00, 0x00, 0xFF, 0x09}, {0x00, 0x00, 0x00, 0x81, 0x09}},  // under 10 Hz: plus
      {-20480.0, 0, {0x48, 0x20, 0xFF, 0xFF, 0x09}, {0x48, 0x20, 0xFF, 0x80, 0x09}},
      {9.999, 0, {0x00, 0x00, 0x00, 0xFF, 0x09}, {0x00, 0x00, 0x00, 0x80, 0x09}},
  };
  for (const auto& c : cases) {
    const auto commands = BuildYaesu2Clarifier(c.hz, c.tx);
    EXPECT_EQ(commands[0], c.offset) << c.hz;
    EXPECT_EQ(commands[1], c.onOff) << c.hz;
  }
}

TEST(Yaesu3Messages, Classification) {
  using K = Yaesu3Message;
  struct Case {
    const char* message;
    int digits;
    Yaesu3Message::Kind kind;
    const char* value;
  };
  // Prefixes match in either case, but the mode code does not: 0A is PKT-FM while 0a falls back to
  // SSB. A query has no value after its prefix and is recognised whatever the digit count.
  const Case cases[] = {
      {"FA014074000;", 9, K::kFrequency, "14.074000"},
      {"fa014074000;", 9, K::kFrequency, "14.074000"},
      {"fA014074000;", 9, K::kFrequency, "14.074000"},
      {"FA14074000;", 9, K::kOtherDigits, ""},  // dropped all the same
      {"FA0014074000;", 9, K::kOtherDigits, ""},
      {"FA14074000;", 8, K::kFrequency, "14.074000"},
      {"FA00000123;", 8, K::kFrequency, "0.000120"},  // five decimals, then a constant 0
      {"FA;", 9, K::kAskFrequency, ""},
      {"FA;", 0, K::kAskFrequency, ""},
      {"MD02;", 9, K::kMode, "USB"},
      {"MD0A;", 9, K::kMode, "PKT-FM"},
      {"MD0a;", 9, K::kMode, "SSB"},
      {"md02;", 9, K::kMode, "USB"},
      {"MD0;", 9, K::kAskMode, ""},
      {"MD12;", 9, K::kDrop, ""},
      {"MD022;", 9, K::kDrop, ""},
      {"IF001;", 9, K::kDrop, ""},
      {";", 9, K::kDrop, ""},
      {"F;", 9, K::kDrop, ""},
  };
  for (const auto& c : cases) {
    const Yaesu3Message m = ClassifyYaesu3(c.message, c.digits);
    EXPECT_EQ(m.kind, c.kind) << c.message;
    EXPECT_EQ(m.value, c.value) << c.message;
  }
  // The width actually found is reported even though the value is not used, so a caller can tell 8
  // digits from 10.
  EXPECT_EQ(ClassifyYaesu3("FA14074000;", 9).fieldDigits, 8);
  EXPECT_EQ(ClassifyYaesu3("FA0014074000;", 9).fieldDigits, 10);
}

// Only digits make a frequency: every other field of the right length used to be read as a
// number and relayed (a negative one as 0 Hz, "inf" and "nan" as texts).
TEST(Yaesu3Messages, FrequencyFieldThatIsNotAllDigitsIsDropped) {
  // Each field is exactly nine characters wide, so the length check passes and only the digit
  // check can reject it.
  const char* fields[] = {"FA-00000001;", "FA+14074000;", "FA1e+300   ;", "FA      inf;", "FA      nan;",
                          "FAinfinity0;", "FA 14074000;", "FA14074000 ;", "FA0x0000010;", "FA14.074000;"};
  for (const char* message : fields) {
    EXPECT_EQ(ClassifyYaesu3(message, 9).kind, Yaesu3Message::kDrop) << message;
  }
  // All zeros is still a valid frequency, so zero cannot double as a failure mark.
  EXPECT_EQ(ClassifyYaesu3("FA000000000;", 9).kind, Yaesu3Message::kFrequency);
}

// The value is whole Hz, padded with zeros on the left to the digit count. The widest accepted
// command has 124 digits, 127 characters with FA and the semicolon; the answer allows 252 digits,
// 255 characters.
TEST(Yaesu3Frequency, CommandAndAnswerFitTheDigitCount) {
  EXPECT_EQ(BuildYaesu3Frequency(14.074, 9), "FA014074000;");
  EXPECT_EQ(BuildYaesu3Frequency(14.074, 8), "FA14074000;");
  EXPECT_EQ(BuildYaesu3Frequency(2147.483647, 10), "FA2147483647;");
  EXPECT_EQ(BuildYaesu3Frequency(0.0, 1), "FA0;");
  EXPECT_EQ(BuildYaesu3Frequency(1.0, 124), "FA" + std::string(117, '0') + "1000000;");
  EXPECT_EQ(BuildYaesu3FrequencyAnswer(14.074, 9), "FA014074000;");
  EXPECT_EQ(BuildYaesu3FrequencyAnswer(7.0, 252), "FA" + std::string(245, '0') + "7000000;");

  struct Refused {
    double freqMHz;
    int digits;
  };
  const Refused refused[] = {
      {14.074, 7},        // wider than the digit count
      {-0.001, 9},        // negative
      {2147.483648, 10},  // beyond 32 bits
      {1e12, 10},
      {14.074, 0},        // no digits
      {14.074, -3},
      {14.074, 125},      // more than the command buffer holds
  };
  for (const auto& r : refused) {
    EXPECT_FALSE(BuildYaesu3Frequency(r.freqMHz, r.digits)) << r.freqMHz << " " << r.digits;
  }
  EXPECT_FALSE(BuildYaesu3FrequencyAnswer(14.074, 253));
  // Eleven digits would hold 20000000000, so it is the 32-bit range that refuses this one, not the
  // width.
  EXPECT_FALSE(BuildYaesu3FrequencyAnswer(20000.0, 11));  // the panel reaches 20 GHz
}

TEST(Yaesu3Frequency, DigitCountReadLikeStrtol) {
  EXPECT_EQ(ParseDigitCount("9"), 9);
  EXPECT_EQ(ParseDigitCount(" 10x"), 10);
  EXPECT_EQ(ParseDigitCount(""), 0);
  // Where long has 64 bits this number fits it, so the result must be clamped to int rather than
  // simply narrowed.
  EXPECT_EQ(ParseDigitCount("99999999999"), INT_MAX);
}

}  // namespace
}  // namespace tavro::yaesu
