// The meaning of the message bus's frames on each side, without sockets: what an offered window
// answers, what a sender takes back after its request, and the Win32 copy-data payload.

#include "platform/message_bus_exchange.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavro::bus {
namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<std::uint8_t> Joined(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The frames a window sent, as "result N" and "copy C text" lines.
std::vector<std::string> Cut(const std::vector<std::uint8_t>& sent) {
  // Reading stops at the first status other than Ready, so an incomplete or broken tail adds no
  // line.
  FrameReader reader;
  reader.Feed(sent);
  std::vector<std::string> frames;
  Frame frame;
  while (reader.Next(frame) == FrameReader::Status::Ready) {
    frames.push_back(frame.type == FrameType::Result
                         ? "result " + std::to_string(frame.result)
                         : "copy " + std::to_string(frame.code) + " " + std::string(frame.bytes.begin(), frame.bytes.end()));
  }
  return frames;
}

// One connection as ServeFrames sees it: a test feeds requests into the reader and finds the
// answers in sent. Both functions capture this, so a Window must be used where it was built; a
// copy would still write to the first one's buffer. Clearing senderThere makes readerNow give
// null, which stands for a sender that has left.
struct Window {
  FrameReader reader;
  std::vector<std::uint8_t> sent;
  bool senderThere = true;
  std::function<bool(std::span<const std::uint8_t>)> send = [this](std::span<const std::uint8_t> b) {
    sent.insert(sent.end(), b.begin(), b.end());
    return true;
  };
  ReaderNow readerNow = [this]() -> FrameReader* { return senderThere ? &reader : nullptr; };
};

TEST(BusExchange, AWindowAnswersEachWholeRequestWithWhatItSendsBackFirstAndWaitsForTheRest) {
  Window w;
  const auto copy = BuildCopyData(7, Bytes("14.074"));
  // Two whole requests and a third lacking its last byte. The visibility callback's false becomes
  // result 0; code 7 brings the reply with code 8 and then the procedure's 42. The third calls
  // nothing, and the outcome is still Keep because the missing byte may yet come.
  w.reader.Feed(Joined({BuildVisibleQuery(), copy, std::vector<std::uint8_t>(copy.begin(), copy.end() - 1)}));
  int calls = 0;
  const CopyDataProc proc = [&](const CopyDataView& m, const ReplyToSender& reply) -> std::int64_t {
    ++calls;
    reply(m.code + 1, Bytes("USB"));
    return 42;
  };
  EXPECT_EQ(ServeFrames(w.readerNow, [] { return false; }, proc, w.send), ServeOutcome::Keep);
  EXPECT_EQ(calls, 1) << "the partial frame waits";
  EXPECT_EQ(Cut(w.sent), (std::vector<std::string>{"result 0", "copy 8 USB", "result 42"}));
}

TEST(BusExchange, AWindowDropsASenderThatBreaksTheProtocolOrCannotBeAnsweredAndStopsForOneThatLeft) {
  {
    Window w;  // a result is no request
    // The valid query behind the stray result must go unanswered too, which the empty sent buffer
    // shows.
    w.reader.Feed(Joined({BuildResult(1), BuildVisibleQuery()}));
    EXPECT_EQ(ServeFrames(w.readerNow, [] { return true; }, {}, w.send), ServeOutcome::Drop);
    EXPECT_TRUE(w.sent.empty());
  }
  {
    Window w;
    w.reader.Feed(BuildVisibleQuery());
    w.send = [](std::span<const std::uint8_t>) { return false; };
    EXPECT_EQ(ServeFrames(w.readerNow, [] { return true; }, {}, w.send), ServeOutcome::Drop);
  }
  {
    Window w;  // the procedure's own code closes the sender
    // Both requests are already buffered when the first call clears senderThere. ServeFrames must
    // ask for the reader again after the procedure returns, get null and leave the second request
    // alone, hence one call and Gone.
    w.reader.Feed(Joined({BuildCopyData(1, {}), BuildCopyData(2, {})}));
    int calls = 0;
    const CopyDataProc proc = [&](const CopyDataView&, const ReplyToSender&) -> std::int64_t {
      ++calls;
      w.senderThere = false;
      return 1;
    };
    EXPECT_EQ(ServeFrames(w.readerNow, [] { return true; }, proc, w.send), ServeOutcome::Gone);
    EXPECT_EQ(calls, 1);
  }
}

TEST(BusExchange, ASenderTakesWhatComesBackBeforeTheResultAndNothingAWindowMustNotSend) {
  struct Case {
    const char* what;
    // The bytes the sender gets back, fed in one go. The expected result is 0 for each kind but
    // Result, and replies counts the copy-data handed over before the step ended.
    std::vector<std::uint8_t> back;
    bool leavesAfterFirstReply;
    ReplyStep::Kind kind;
    std::int64_t result;
    int replies;
  };
  const auto result = BuildResult(9);
  const Case cases[] = {
      {"copy-data then the result", Joined({BuildCopyData(5, Bytes("a")), BuildCopyData(5, Bytes("b")), BuildResult(-3)}),
       false, ReplyStep::Kind::Result, -3, 2},
      {"half a result", std::vector<std::uint8_t>(result.begin(), result.end() - 1), false,
       ReplyStep::Kind::NeedMore, 0, 0},
      {"a visibility query", BuildVisibleQuery(), false, ReplyStep::Kind::Misbehaved, 0, 0},
      {"a length of zero", {0, 0, 0, 0, 2}, false, ReplyStep::Kind::Misbehaved, 0, 0},
      {"searched away meanwhile", Joined({BuildCopyData(5, {}), BuildResult(1)}), true, ReplyStep::Kind::Gone, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FrameReader reader;
    reader.Feed(c.back);
    bool there = true;
    int replies = 0;
    // The reader is fetched through a function because the reply handler may end the connection.
    // In the last case it does so at the first reply, and the result 1 already waiting behind it
    // must not be reported.
    const ReplyStep step = TakeReplies([&]() -> FrameReader* { return there ? &reader : nullptr; },
                                       [&](const CopyDataView&) {
                                         ++replies;
                                         if (c.leavesAfterFirstReply) there = false;
                                       });
    EXPECT_EQ(step.kind, c.kind);
    EXPECT_EQ(step.result, c.result);
    EXPECT_EQ(replies, c.replies);
  }
}

TEST(BusExchange, ACopyDataPayloadCarriesTheCodesLowHalfAndOnlyTheBytesBehindItsPointer) {
  const auto bytes = Bytes("7.074");
  const CopyDataPayload built = PayloadOf(0x10006A, bytes);
  EXPECT_EQ(built.size, 5u);
  const CopyDataView view = ViewOf(built);
  EXPECT_EQ(view.code, 0x10006Au);
  EXPECT_EQ(std::string(view.bytes.begin(), view.bytes.end()), "7.074");

  EXPECT_EQ(PayloadOf(1, {}).data, nullptr) << "an empty message points at nothing";
  // The low 32 bits of the code survive: 0xABCD00000001 gives 1. The size of 4096 must be ignored
  // when the pointer is null, or the view would claim bytes that do not exist.
  const CopyDataView noData = ViewOf(CopyDataPayload{0xABCD00000001ull, 4096, nullptr});
  EXPECT_EQ(noData.code, 1u);
  EXPECT_TRUE(noData.bytes.empty()) << "a count without data is no data";
}

}  // namespace
}  // namespace tavro::bus
