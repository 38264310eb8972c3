// The message bus's frames, byte for byte, and the reader's handling of split, broken and
// oversized input.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/message_bus_frames.h"

namespace tavro::testing {
namespace {

using namespace tavro::bus;
using Bytes = std::vector<std::uint8_t>;
using ::testing::ElementsAreArray;

TEST(BusFrames, BuildersWriteLengthTypeAndBodyLittleEndian) {
  const Bytes text = {'U', 'S', 'B'};
  // The length counts the type byte and the body but not its own four bytes: 1 + 4 for the code +
  // 3 for the text = 8.
  EXPECT_THAT(BuildCopyData(0x10006B, text),
              ElementsAreArray(Bytes{8, 0, 0, 0, 1, 0x6B, 0x00, 0x10, 0x00, 'U', 'S', 'B'}));
  EXPECT_THAT(BuildCopyData(1234, {}), ElementsAreArray(Bytes{5, 0, 0, 0, 1, 0xD2, 0x04, 0, 0}));
  EXPECT_THAT(BuildResult(-2), ElementsAreArray(Bytes{9, 0, 0, 0, 2, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_THAT(BuildVisibleQuery(), ElementsAreArray(Bytes{1, 0, 0, 0, 3}));
  // One byte over the limit yields an empty vector instead of a frame, so a caller can tell that
  // nothing was built.
  EXPECT_TRUE(BuildCopyData(1, Bytes(kMaxCopyDataBytes + 1, 'x')).empty());
}

TEST(BusFrames, ReaderCutsFramesFedOneByteAtATime) {
  Bytes stream = BuildCopyData(7, Bytes{'a', 'b'});
  const Bytes result = BuildResult(42);
  stream.insert(stream.end(), result.begin(), result.end());
  FrameReader reader;
  std::vector<Frame> frames;
  for (std::uint8_t byte : stream) {
    // The two frames take 11 and 13 bytes, so after most of the 24 feeds Next finds an incomplete
    // frame and must keep its bytes for later.
    reader.Feed({&byte, 1});
    Frame frame;
    while (reader.Next(frame) == FrameReader::Status::Ready) frames.push_back(frame);
  }
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].type, FrameType::CopyData);
  EXPECT_EQ(frames[0].code, 7u);
  EXPECT_THAT(frames[0].bytes, ElementsAreArray(Bytes{'a', 'b'}));
  EXPECT_EQ(frames[1].type, FrameType::Result);
  EXPECT_EQ(frames[1].result, 42);
  EXPECT_EQ(reader.Pending(), 0u);
}

TEST(BusFrames, BrokenInputIsRefusedForGood) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  // A bad length has to be refused without waiting for the body it announces: GARB read as a
  // little-endian length is over a billion. A length must also suit its type: ShortResult
  // announces 5 where a result needs 9.
  const std::vector<Case> cases = {
      {"ZeroLength", {0, 0, 0, 0}},
      {"Oversized", {0xFF, 0xFF, 0xFF, 0x7F, 1}},
      {"JustOverTheLimit", {static_cast<std::uint8_t>((kMaxFrameBody + 1) & 0xFF),
                            static_cast<std::uint8_t>((kMaxFrameBody + 1) >> 8),
                            static_cast<std::uint8_t>((kMaxFrameBody + 1) >> 16), 0, 1}},
      {"UnknownType", {1, 0, 0, 0, 9}},
      {"TextNotFrames", {'G', 'A', 'R', 'B', 'A', 'G', 'E'}},
      {"ShortResult", {5, 0, 0, 0, 2, 1, 0, 0, 0}},
      {"CopyDataWithoutCode", {3, 0, 0, 0, 1, 0, 0}},
      {"VisibleQueryWithBody", {2, 0, 0, 0, 3, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameReader reader;
    reader.Feed(c.bytes);
    Frame frame;
    EXPECT_EQ(reader.Next(frame), FrameReader::Status::Broken);
    // A well-formed frame does not revive the reader: once the boundaries are lost, no later byte
    // is known to start a frame.
    const Bytes good = BuildResult(1);
    reader.Feed(good);
    EXPECT_EQ(reader.Next(frame), FrameReader::Status::Broken);
  }
}

TEST(BusFrames, LargestCopyDataPasses) {
  FrameReader reader;
  // The builder's limit and the reader's must agree: the largest message that can be built has to
  // fit in kMaxFrameBody together with its type and code.
  reader.Feed(BuildCopyData(1, Bytes(kMaxCopyDataBytes, 'x')));
  Frame frame;
  ASSERT_EQ(reader.Next(frame), FrameReader::Status::Ready);
  EXPECT_EQ(frame.bytes.size(), kMaxCopyDataBytes);
}

}  // namespace
}  // namespace tavro::testing
