#pragma once
// The rules of the local message bus's two sides over its frames, without the sockets: what the
// sender makes of the frames that come back after its request, and how an offered window answers
// the frames a sender sends. The POSIX bus moves the bytes; these decide what they mean. Also
// the Win32 bus's copy-data payload, which carries the same messages as window messages.

#include <cstdint>
#include <functional>
#include <span>

#include "platform/message_bus.h"
#include "platform/message_bus_frames.h"

namespace tavro::bus {

// Sender's side, after its request went out.
struct ReplyStep {
  enum class Kind {
    NeedMore,    // no result yet: wait for more bytes
    Result,      // `result` is the window's answer
    Misbehaved,  // a broken stream or a frame no window sends: leave the window alone
    Gone,        // the window was searched away while copy-data sent back was handled
  };
  Kind kind = Kind::NeedMore;
  std::int64_t result = 0;
};
// The reader of the exchange's connection as it stands now; null once the window is gone. The
// handlers called in between run the caller's code, which may search the window away.
using ReaderNow = std::function<FrameReader*()>;

// Takes the frames the reader holds: copy-data goes to `replies` (when set); a result ends the
// exchange.
ReplyStep TakeReplies(const ReaderNow& reader, const CopyDataHandler& replies);

// Offering side: one sender's frames.
enum class ServeOutcome {
  Keep,  // every complete frame answered; wait for more
  Drop,  // the sender broke the protocol, or an answer could not be sent: close it
  Gone,  // the sender was closed meanwhile
};
// Answers every complete frame the sender's reader holds: a visibility query with 1 when
// `visible` says so and 0 otherwise, copy-data with what `proc` returns (copy-data `proc` sends
// back goes out before that result), through `send`, which returns false when the bytes could
// not go out.
ServeOutcome ServeFrames(const ReaderNow& reader, const std::function<bool()>& visible, const CopyDataProc& proc,
                         const std::function<bool(std::span<const std::uint8_t>)>& send);

// WM_COPYDATA's payload (COPYDATASTRUCT) as the Win32 bus builds it and reads what arrives, in
// plain terms so that it is built everywhere: a pointer-sized code of which the bus uses the low
// 32 bits, a count, and the bytes (null when there are none; the count then does not matter).
struct CopyDataPayload {
  std::uint64_t code = 0;
  std::uint32_t size = 0;
  const void* data = nullptr;
};
CopyDataPayload PayloadOf(std::uint32_t code, std::span<const std::uint8_t> bytes);
CopyDataView ViewOf(const CopyDataPayload& payload);

}  // namespace tavro::bus
