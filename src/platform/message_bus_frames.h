#pragma once
// The bytes of the local message bus: every frame is a 32-bit little-endian length of what
// follows, a type byte and the type's body.
//   copy-data   type 1, code (u32 LE), the bytes
//   result      type 2, result (i64 LE)
//   visible?    type 3, no body; answered by a result of 1 (visible) or 0
// Builders return bytes, the reader takes bytes; no I/O here.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tavro::bus {

enum class FrameType : std::uint8_t { CopyData = 1, Result = 2, VisibleQuery = 3 };

inline constexpr std::size_t kLengthBytes = 4;
// Largest copy-data payload the bus carries; a longer frame is a broken peer.
inline constexpr std::size_t kMaxCopyDataBytes = 64 * 1024;
inline constexpr std::size_t kMaxFrameBody = 1 + 4 + kMaxCopyDataBytes;

struct Frame {
  FrameType type = FrameType::Result;
  std::uint32_t code = 0;           // copy-data
  std::vector<std::uint8_t> bytes;  // copy-data
  std::int64_t result = 0;          // result
};

// Empty when `bytes` is longer than kMaxCopyDataBytes.
std::vector<std::uint8_t> BuildCopyData(std::uint32_t code, std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> BuildResult(std::int64_t result);
std::vector<std::uint8_t> BuildVisibleQuery();

// Collects bytes from a stream and cuts them into frames.
class FrameReader {
 public:
  enum class Status { NeedMore, Ready, Broken };

  void Feed(std::span<const std::uint8_t> bytes);
  // The next complete frame into `frame` (Ready), NeedMore, or Broken: a length of 0 or over
  // kMaxFrameBody, an unknown type or a body that does not fit its type. Broken is final.
  Status Next(Frame& frame);
  bool Broken() const { return m_broken; }
  // Bytes held that do not yet make a frame.
  std::size_t Pending() const { return m_buffer.size() - m_start; }

 private:
  std::vector<std::uint8_t> m_buffer;
  std::size_t m_start = 0;
  bool m_broken = false;
};

}  // namespace tavro::bus
