/*
 * Checks how CI-V frames are built and read back, byte for byte. A frequency travels as ten digits
 * of whole hertz, two to a byte with the lowest pair first; the build tests compare whole frames
 * with literals, and the decode tests turn such fields back into text. A frequency that does not
 * fit gives no frame, and a whole frame that is too short or has a bad digit decodes to neither
 * frequency nor mode.
 */
#include "protocols/civ.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace tavro::civ {
namespace {

using Bytes = std::vector<std::uint8_t>;
// In a plain frame 0x6E is the destination and 0x50 the source; with trxSend the destination is
// 0x00 and 0x6E becomes the source.
constexpr Addresses kDefault{0x6E, 0x50};

TEST(CivAddress, HexTextTruncatedToLowByte) {
  EXPECT_EQ(ParseAddress("6E"), 0x6E);
  EXPECT_EQ(ParseAddress(" 94"), 0x94);
  // 0x1A2 keeps only its low byte, 0xA2; in the same way -1 wraps to 0xFF.
  EXPECT_EQ(ParseAddress("1A2"), 0xA2);
  EXPECT_EQ(ParseAddress("zz"), 0x00);
  EXPECT_EQ(ParseAddress("-1"), 0xFF);
}

TEST(CivBuild, FrequencyFrames) {
  struct Case {
    double freqMHz;
    bool trxSend;
    Bytes frame;
  };
  // 14.074 MHz is 0014074000 Hz; taken in pairs from the right, the digits become 00 40 07 14 00.
  const Case cases[] = {
      {14.074, false, {0xFE, 0xFE, 0x6E, 0x50, 0x00, 0x00, 0x40, 0x07, 0x14, 0x00, 0xFD}},
      {14.074, true, {0xFE, 0xFE, 0x00, 0x6E, 0x00, 0x00, 0x40, 0x07, 0x14, 0x00, 0xFD}},
      {1296.0, false, {0xFE, 0xFE, 0x6E, 0x50, 0x00, 0x00, 0x00, 0x00, 0x96, 0x12, 0xFD}},
      // Whole hertz, rounded; the 1 Hz digit is sent.
      {7.0000015, false, {0xFE, 0xFE, 0x6E, 0x50, 0x00, 0x02, 0x00, 0x00, 0x07, 0x00, 0xFD}},
      {9999.999999, false, {0xFE, 0xFE, 0x6E, 0x50, 0x00, 0x99, 0x99, 0x99, 0x99, 0x99, 0xFD}},
      {0.0, false, {0xFE, 0xFE, 0x6E, 0x50, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFD}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BuildFrequencyFrame(c.freqMHz, kDefault, c.trxSend), c.frame) << c.freqMHz;
  }
}

// 14.0740005 MHz is 14074000.5 Hz, but the product in binary can fall just short of the half, and
// the digit must still go up. The last case guards the other side: whole hertz stay as they are.
TEST(CivBuild, FrequencyEndingInHalfAHertzRoundsUp) {
  EXPECT_EQ(FrequencyDigits(14.0740005), "0014074001");
  EXPECT_EQ(FrequencyDigits(28.1000005), "0028100001");
  EXPECT_EQ(FrequencyDigits(144.1000005), "0144100001");
  EXPECT_EQ(FrequencyDigits(144.1), "0144100000");
}

TEST(CivBuild, FrequencyWithoutAFieldSendsNothing) {
  // 10000 MHz would need eleven digits of hertz. NaN compares false with every limit, so testing
  // for too small or too large alone would miss it.
  for (double freqMHz : {10000.0, -0.001, -5.0, 1e300, std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity()}) {
    EXPECT_FALSE(BuildFrequencyFrame(freqMHz, kDefault, false).has_value()) << freqMHz;
  }
}

TEST(CivBuild, ModeFrames) {
  // An empty second value leaves its byte out instead of sending 0x00.
  EXPECT_EQ(BuildModeFrame({0x01, {}}, kDefault, false), (Bytes{0xFE, 0xFE, 0x6E, 0x50, 0x06, 0x01, 0xFD}));
  EXPECT_EQ(BuildModeFrame({0x01, 0x02}, kDefault, false),
            (Bytes{0xFE, 0xFE, 0x6E, 0x50, 0x06, 0x01, 0x02, 0xFD}));
  EXPECT_EQ(BuildModeFrame({0x03, {}}, kDefault, true), (Bytes{0xFE, 0xFE, 0x00, 0x6E, 0x01, 0x03, 0xFD}));
  EXPECT_EQ(BuildModeFrame({0x00, 0x01}, kDefault, true),
            (Bytes{0xFE, 0xFE, 0x00, 0x6E, 0x01, 0x00, 0x01, 0xFD}));
}

TEST(CivDecode, FrequencyTextFromBcd) {
  struct Case {
    std::array<std::uint8_t, 5> data;
    const char* text;
  };
  // The digits are read from the last byte back: 09 00 00 07 00 is 0007000009 Hz, shown as
  // 7.000000.
  const Case cases[] = {
      {{0x00, 0x40, 0x07, 0x14, 0x00}, "14.074000"},
      {{0x00, 0x50, 0x47, 0x00, 0x00}, "0.475000"},     // only three zeros give way
      {{0x00, 0x00, 0x00, 0x96, 0x12}, "1296.000000"},
      {{0x00, 0x00, 0x00, 0x00, 0x00}, "0.000000"},
      {{0x09, 0x00, 0x00, 0x07, 0x00}, "7.000000"},     // the 1 Hz digit is not shown
      {{0x00, 0x00, 0x00, 0x00, 0x01}, "100.000000"},
      {{0x00, 0x00, 0x00, 0x0A, 0x00}, ":.000000"},    // nibbles are not checked
  };
  for (const auto& c : cases) EXPECT_EQ(FrequencyTextFromBcd(c.data.data()), c.text);
}

// A field with a nibble above 9 is no frequency; the frame is dropped rather than relayed as text
// such as ":.000000".
TEST(CivDecode, FrequencyFieldThatIsNotBcdIsDropped) {
  const struct {
    Bytes frame;
    bool toRig;
  } cases[] = {
      {{0xFE, 0xFE, 0x00, 0x6E, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0xFD}, false},  // broadcast
      {{0xFE, 0xFE, 0x00, 0x6E, 0x00, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFD}, false},
      {{0xFE, 0xFE, 0x6E, 0xE1, 0x05, 0x00, 0x00, 0x10, 0xF7, 0x00, 0xFD}, true},  // another controller's set
      {{0xFE, 0xFE, 0x6E, 0xE1, 0x25, 0x00, 0x00, 0x00, 0x1A, 0x14, 0x00, 0xFD}, true},  // the same by 25
  };
  for (const auto& c : cases) {
    const Decoded decoded = DecodeFrame(c.frame.data(), static_cast<int>(c.frame.size()), c.toRig, 0xE0);
    EXPECT_FALSE(decoded.freq.has_value());
    EXPECT_FALSE(decoded.mode.has_value());
  }
  // The same header as the broadcast cases, with real digits, does decode, so those drops come
  // from the nibbles and not from the addresses or the command.
  const Bytes good{0xFE, 0xFE, 0x00, 0x6E, 0x00, 0x00, 0x00, 0x00, 0x96, 0x12, 0xFD};
  EXPECT_EQ(DecodeFrame(good.data(), static_cast<int>(good.size()), false, 0xE0).freq, "1296.000000");
}

// The function is public, so it must not read the command byte of a frame too short to have one.
TEST(CivDecode, FrameShorterThanACommandIsDroppedWithoutReadingPastIt) {
  // A frame needs six bytes to hold a command: two FE, two addresses, the command and FD.
  for (int length = 0; length < 6; ++length) {
    SCOPED_TRACE(length);
    // Exactly `length` bytes on the heap, so a read past the end shows under the sanitizers.
    const Bytes prefix{0xFE, 0xFE, 0x00, 0x6E, 0xFD};
    auto frame = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(length > 0 ? length : 1));
    for (int i = 0; i < length; ++i) frame[static_cast<std::size_t>(i)] = prefix[static_cast<std::size_t>(std::min(i, 4))];
    const Decoded decoded = DecodeFrame(frame.get(), length, true, 0x50);
    EXPECT_FALSE(decoded.freq.has_value());
    EXPECT_FALSE(decoded.mode.has_value());
  }
}

}  // namespace
}  // namespace tavro::civ
