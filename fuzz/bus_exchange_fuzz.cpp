// The local message bus's two sides beyond cutting frames: an offered window serving what a
// sender writes, and a sender taking what comes back after its request, as the Linux bus runs
// them over its sockets.
//
// Input: byte 0 holds flags (bit 0: the window is visible, bit 1: its procedure sends copy-data
// back before its result, bit 2: the sender's line fails after the third answer, bit 3: the
// sender goes away after the window's second message back), byte 1 the piece size (low five bits
// plus one); the rest is what a sender writes to the window, in pieces of that size.
//
// Oracles: the window serves only whole frames, in order, the same ones a reader given the whole
// stream at once cuts, and nothing after a frame that breaks the protocol; every request gets
// its answer: copy-data sent back first, then one result (the visibility, or what the procedure
// returned); that answer, read by the sender's side in pieces, gives the sender exactly those
// results and messages back; the stream itself, read as what a window sends back, ends an
// exchange only at a whole result frame.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "oracle.h"
#include "platform/message_bus_exchange.h"
#include "platform/message_bus_frames.h"

namespace {

using namespace tavro;
using namespace tavro::bus;

struct Message {
  std::uint32_t code;
  std::vector<std::uint8_t> bytes;
  bool operator==(const Message&) const = default;
};

std::string Described(std::size_t a, std::size_t b) { return std::to_string(a) + " against " + std::to_string(b); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t flags = data[0];
  const bool visible = (flags & 1) != 0;
  const bool sendsBack = (flags & 2) != 0;
  const bool lineFails = (flags & 4) != 0;
  const bool senderLeaves = (flags & 8) != 0;
  const std::size_t piece = (data[1] & 31) + 1u;
  const std::span<const std::uint8_t> stream(data + 2, size - 2);

  // What a reader given everything at once makes of the stream: the requests up to the first
  // frame that breaks the protocol (a result is no request).
  std::vector<Frame> whole;
  {
    FrameReader reader;
    reader.Feed(stream);
    Frame frame;
    while (reader.Next(frame) == FrameReader::Status::Ready && frame.type != FrameType::Result) whole.push_back(frame);
  }

  // The window.
  std::vector<Message> served;  // what its procedure was given
  std::vector<std::int64_t> results;
  std::vector<Message> sentBack;
  const CopyDataProc proc = [&](const CopyDataView& message, const ReplyToSender& reply) -> std::int64_t {
    served.push_back({message.code, {message.bytes.begin(), message.bytes.end()}});
    if (sendsBack) {
      std::vector<std::uint8_t> back(message.bytes.rbegin(), message.bytes.rend());
      if (reply(message.code + 1, back)) sentBack.push_back({message.code + 1, back});
    }
    const std::int64_t result = static_cast<std::int64_t>(message.code) * 31 - static_cast<std::int64_t>(message.bytes.size());
    return result;
  };
  std::vector<std::uint8_t> answers;  // everything the window sent
  int answersSent = 0;
  const auto send = [&](std::span<const std::uint8_t> bytes) {
    if (lineFails && answersSent >= 3) return false;
    ++answersSent;
    answers.insert(answers.end(), bytes.begin(), bytes.end());
    return true;
  };
  FrameReader windowReader;
  std::size_t requests = 0;  // requests answered with a result
  ServeOutcome outcome = ServeOutcome::Keep;
  for (std::size_t at = 0; at < stream.size() && outcome == ServeOutcome::Keep; at += piece) {
    windowReader.Feed(stream.subspan(at, std::min(piece, stream.size() - at)));
    outcome = ServeFrames([&] { return &windowReader; }, [&] { return visible; }, proc, send);
  }

  // The answers, cut as a sender's reader cuts them: a result per request, copy-data before it.
  {
    FrameReader reader;
    reader.Feed(answers);
    Frame frame;
    std::size_t copyData = 0;
    while (reader.Next(frame) == FrameReader::Status::Ready) {
      if (frame.type == FrameType::Result) {
        results.push_back(frame.result);
      } else {
        TAVRO_FUZZ_CHECK(frame.type == FrameType::CopyData, "the window sent a visibility query");
        TAVRO_FUZZ_CHECK(copyData < sentBack.size() && sentBack[copyData].code == frame.code &&
                             sentBack[copyData].bytes == frame.bytes,
                         "the window sent back copy-data its procedure did not");
        ++copyData;
      }
    }
    TAVRO_FUZZ_CHECK(reader.Pending() == 0 && !reader.Broken(), "the window's answers hold a partial or broken frame");
    requests = results.size();
  }
  TAVRO_FUZZ_CHECK(requests <= whole.size(), "answered " + Described(requests, whole.size()) + " whole requests");
  std::size_t copyDataRequests = 0;
  for (std::size_t i = 0; i < requests; ++i) {
    const Frame& request = whole[i];
    if (request.type == FrameType::VisibleQuery) {
      TAVRO_FUZZ_CHECK(results[i] == (visible ? 1 : 0), "a visibility query answered " + std::to_string(results[i]));
    } else {
      TAVRO_FUZZ_CHECK(copyDataRequests < served.size() && served[copyDataRequests].code == request.code &&
                           served[copyDataRequests].bytes == request.bytes,
                       "the procedure was given other copy-data than the sender sent");
      const std::int64_t expected =
          static_cast<std::int64_t>(request.code) * 31 - static_cast<std::int64_t>(request.bytes.size());
      TAVRO_FUZZ_CHECK(results[i] == expected, "a copy-data result came back as another");
      ++copyDataRequests;
    }
  }
  if (outcome == ServeOutcome::Keep) {
    TAVRO_FUZZ_CHECK(requests == whole.size() && !windowReader.Broken(),
                     "a window still serving left " + Described(requests, whole.size()) + " requests unanswered");
  }
  TAVRO_FUZZ_CHECK(served.size() <= copyDataRequests + 1, "the procedure ran for a request that got no answer twice");

  // The sender's side takes the window's answers in pieces: one exchange per result.
  {
    FrameReader reader;
    std::vector<std::int64_t> got;
    std::vector<Message> gotBack;
    const CopyDataHandler replies = [&](const CopyDataView& m) {
      gotBack.push_back({m.code, {m.bytes.begin(), m.bytes.end()}});
    };
    for (std::size_t at = 0; at < answers.size(); at += piece) {
      reader.Feed(std::span<const std::uint8_t>(answers).subspan(at, std::min(piece, answers.size() - at)));
      for (;;) {
        const ReplyStep step = TakeReplies([&] { return &reader; }, replies);
        TAVRO_FUZZ_CHECK(step.kind != ReplyStep::Kind::Misbehaved && step.kind != ReplyStep::Kind::Gone,
                         "the sender found the window's own answers misbehaving");
        if (step.kind == ReplyStep::Kind::NeedMore) break;
        got.push_back(step.result);
      }
    }
    TAVRO_FUZZ_CHECK(got == results, "the sender read " + Described(got.size(), results.size()) + " results");
    TAVRO_FUZZ_CHECK(gotBack == sentBack, "the sender was handed other copy-data than the window sent back");
  }

  // The stream as what a window sends back: an exchange ends at a whole result frame only.
  {
    FrameReader reader;
    std::size_t fed = 0;
    std::size_t handed = 0;
    bool gone = false;
    const CopyDataHandler replies = [&](const CopyDataView&) {
      ++handed;
      if (senderLeaves && handed >= 2) gone = true;
    };
    for (std::size_t at = 0; at < stream.size(); at += piece) {
      const std::size_t n = std::min(piece, stream.size() - at);
      reader.Feed(stream.subspan(at, n));
      fed += n;
      const ReplyStep step = TakeReplies([&]() -> FrameReader* { return gone ? nullptr : &reader; }, replies);
      if (step.kind == ReplyStep::Kind::NeedMore) continue;
      if (step.kind == ReplyStep::Kind::Gone) {
        TAVRO_FUZZ_CHECK(gone, "the exchange ended as gone while the window was there");
        break;
      }
      if (step.kind == ReplyStep::Kind::Result) {
        TAVRO_FUZZ_CHECK(fed - reader.Pending() >= kLengthBytes + 9, "a result from fewer bytes than a result frame");
        FrameReader check;
        check.Feed(stream.subspan(0, fed - reader.Pending()));
        Frame frame, last;
        while (check.Next(frame) == FrameReader::Status::Ready) last = frame;
        TAVRO_FUZZ_CHECK(last.type == FrameType::Result && last.result == step.result,
                         "the exchange ended on something other than the result frame it read");
      }
      break;
    }
  }
  return 0;
}
