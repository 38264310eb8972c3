// The local message bus's frame reader: what a peer writes on the socket, in pieces of any size.
//
// Input: the first byte sets the piece size (low six bits plus one), the rest is the stream.
//
// Oracles: a frame is reported only for whole frames: its bytes, built again, are exactly the
// bytes the reader consumed for it; a copy-data frame never carries more than the bus allows;
// once Broken, the reader stays broken and reports nothing more.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "oracle.h"
#include "platform/message_bus_frames.h"

namespace {

using namespace tavro::bus;

std::vector<std::uint8_t> Rebuilt(const Frame& frame) {
  switch (frame.type) {
    case FrameType::CopyData:
      return BuildCopyData(frame.code, frame.bytes);
    case FrameType::Result:
      return BuildResult(frame.result);
    case FrameType::VisibleQuery:
      return BuildVisibleQuery();
  }
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = (data[0] & 0x3F) + 1u;
  const std::span<const std::uint8_t> stream(data + 1, size - 1);
  FrameReader reader;
  std::size_t fed = 0;
  std::size_t consumed = 0;  // stream bytes that made the frames reported so far
  bool broken = false;
  while (fed < stream.size()) {
    const std::size_t n = std::min(piece, stream.size() - fed);
    reader.Feed(stream.subspan(fed, n));
    fed += n;
    for (;;) {
      Frame frame;
      const FrameReader::Status status = reader.Next(frame);
      if (status == FrameReader::Status::NeedMore) break;
      if (status == FrameReader::Status::Broken) {
        broken = true;
        break;
      }
      TAVRO_FUZZ_CHECK(!broken, "a frame after the stream broke");
      TAVRO_FUZZ_CHECK(frame.bytes.size() <= kMaxCopyDataBytes,
                       "a copy-data frame of " + std::to_string(frame.bytes.size()) + " bytes");
      const std::size_t end = fed - reader.Pending();
      TAVRO_FUZZ_CHECK(end > consumed && end <= fed, "the reader consumed nothing for a frame");
      const std::vector<std::uint8_t> original(stream.begin() + static_cast<std::ptrdiff_t>(consumed),
                                               stream.begin() + static_cast<std::ptrdiff_t>(end));
      TAVRO_FUZZ_CHECK(Rebuilt(frame) == original, "a frame that is not the bytes it was read from");
      consumed = end;
    }
    if (broken) {
      Frame frame;
      TAVRO_FUZZ_CHECK(reader.Next(frame) == FrameReader::Status::Broken && reader.Broken(),
                       "a broken reader recovered");
      break;
    }
  }
  return 0;
}
