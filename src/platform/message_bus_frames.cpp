/*
 * Encodes and decodes the bus's frames by shifting single bytes, so the layout does not depend on
 * the machine's byte order. The builders put length and type in front through Header. FrameReader
 * does the reverse on a stream that may be cut anywhere: Feed appends bytes, then Next is called
 * until it stops returning Ready. The first malformed frame breaks the reader for good, since the
 * start of the next one can no longer be trusted.
 */
#include "platform/message_bus_frames.h"

namespace tavro::bus {
namespace {

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutI64(std::vector<std::uint8_t>& out, std::int64_t value) {
  const auto v = static_cast<std::uint64_t>(value);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint32_t GetU32(const std::uint8_t* p) {
  std::uint32_t v = 0;
  // Goes from the highest byte down: 01 02 00 00 gives 0x0201, which is 513.
  for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

std::int64_t GetI64(const std::uint8_t* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return static_cast<std::int64_t>(v);
}

// `body` counts the type byte but not the length field: 3 bytes of copy-data make a body of 1 + 4
// + 3 = 8 and a frame of 12.
std::vector<std::uint8_t> Header(std::size_t body, FrameType type) {
  std::vector<std::uint8_t> out;
  out.reserve(kLengthBytes + body);
  PutU32(out, static_cast<std::uint32_t>(body));
  out.push_back(static_cast<std::uint8_t>(type));
  return out;
}

}  // namespace

std::vector<std::uint8_t> BuildCopyData(std::uint32_t code, std::span<const std::uint8_t> bytes) {
  if (bytes.size() > kMaxCopyDataBytes) return {};
  std::vector<std::uint8_t> out = Header(1 + 4 + bytes.size(), FrameType::CopyData);
  PutU32(out, code);
  out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

std::vector<std::uint8_t> BuildResult(std::int64_t result) {
  std::vector<std::uint8_t> out = Header(1 + 8, FrameType::Result);
  PutI64(out, result);
  return out;
}

std::vector<std::uint8_t> BuildVisibleQuery() { return Header(1, FrameType::VisibleQuery); }

void FrameReader::Feed(std::span<const std::uint8_t> bytes) {
  if (m_broken) return;
  // Drop what has been consumed before growing, so a long exchange does not keep every frame.
  if (m_start > 0 && m_start == m_buffer.size()) {
    m_buffer.clear();
    m_start = 0;
  }
  m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
}

FrameReader::Status FrameReader::Next(Frame& frame) {
  if (m_broken) return Status::Broken;
  const std::size_t available = m_buffer.size() - m_start;
  if (available < kLengthBytes) return Status::NeedMore;
  const std::uint8_t* p = m_buffer.data() + m_start;
  const std::uint32_t body = GetU32(p);
  // Judged before the body has come, so a bad length is refused without waiting for or buffering
  // that much.
  if (body == 0 || body > kMaxFrameBody) {
    m_broken = true;
    return Status::Broken;
  }
  // The type byte can be judged before the rest has come.
  if (available > kLengthBytes) {
    const auto type = p[kLengthBytes];
    if (type < 1 || type > 3) {
      m_broken = true;
      return Status::Broken;
    }
  }
  // m_start has not moved, so the next call parses this same frame again from its length.
  if (available < kLengthBytes + body) return Status::NeedMore;
  const std::uint8_t* b = p + kLengthBytes;
  const auto type = static_cast<FrameType>(b[0]);
  bool fits = false;
  switch (type) {
    case FrameType::CopyData:
      fits = body >= 1 + 4;
      if (fits) {
        frame.code = GetU32(b + 1);
        // A body of exactly 5 is valid and leaves the payload empty.
        frame.bytes.assign(b + 5, b + body);
      }
      break;
    case FrameType::Result:
      fits = body == 1 + 8;
      if (fits) frame.result = GetI64(b + 1);
      break;
    case FrameType::VisibleQuery:
      fits = body == 1;
      break;
  }
  if (!fits) {
    m_broken = true;
    return Status::Broken;
  }
  frame.type = type;
  // Only the offset moves here; the consumed bytes are freed for reuse by a Feed that finds
  // nothing pending.
  m_start += kLengthBytes + body;
  return Status::Ready;
}

}  // namespace tavro::bus
