/*
 * Turns the frames held by a FrameReader into actions for the sending and the offering side, and
 * converts copy-data between its payload and view forms. Both loops drain the reader until it
 * needs more bytes, so the caller feeds it and calls again. The reader is asked for anew on each
 * turn, because a handler run in the turn before may have removed it.
 */
#include "platform/message_bus_exchange.h"

#include <vector>

namespace tavro::bus {

ReplyStep TakeReplies(const ReaderNow& reader, const CopyDataHandler& replies) {
  for (;;) {
    FrameReader* now = reader();
    if (now == nullptr) return {ReplyStep::Kind::Gone};
    Frame frame;
    const auto status = now->Next(frame);
    if (status == FrameReader::Status::NeedMore) return {};
    if (status == FrameReader::Status::Broken) return {ReplyStep::Kind::Misbehaved};
    if (frame.type == FrameType::Result) return {ReplyStep::Kind::Result, frame.result};
    if (frame.type != FrameType::CopyData) return {ReplyStep::Kind::Misbehaved};
    // The view points into this turn's frame, so a handler must copy whatever it wants to keep.
    if (replies) replies(CopyDataView{frame.code, frame.bytes});
  }
}

ServeOutcome ServeFrames(const ReaderNow& reader, const std::function<bool()>& visible, const CopyDataProc& proc,
                         const std::function<bool(std::span<const std::uint8_t>)>& send) {
  for (;;) {
    FrameReader* now = reader();
    if (now == nullptr) return ServeOutcome::Gone;
    Frame frame;
    const auto status = now->Next(frame);
    if (status == FrameReader::Status::NeedMore) return ServeOutcome::Keep;
    if (status == FrameReader::Status::Broken || frame.type == FrameType::Result) return ServeOutcome::Drop;
    std::int64_t result = 0;
    bool replied = true;
    if (frame.type == FrameType::VisibleQuery) {
      result = visible() ? 1 : 0;
    } else {
      const ReplyToSender reply = [&](std::uint32_t code, std::span<const std::uint8_t> bytes) {
        const std::vector<std::uint8_t> out = BuildCopyData(code, bytes);
        // One failure sticks: after an oversized reply (an empty frame) or a failed send, later
        // replies and the result are not sent and the sender is dropped.
        replied = replied && !out.empty() && send(out);
        return replied;
      };
      result = proc ? proc(CopyDataView{frame.code, frame.bytes}, reply) : 0;
    }
    if (!replied || !send(BuildResult(result))) return ServeOutcome::Drop;
  }
}

CopyDataPayload PayloadOf(std::uint32_t code, std::span<const std::uint8_t> bytes) {
  CopyDataPayload payload;
  payload.code = code;
  payload.size = static_cast<std::uint32_t>(bytes.size());
  payload.data = bytes.empty() ? nullptr : bytes.data();
  return payload;
}

CopyDataView ViewOf(const CopyDataPayload& payload) {
  CopyDataView view;
  view.code = static_cast<std::uint32_t>(payload.code);
  // Null data forces the count to 0, whatever size says.
  view.bytes = {static_cast<const std::uint8_t*>(payload.data), payload.data != nullptr ? payload.size : 0};
  return view;
}

}  // namespace tavro::bus
