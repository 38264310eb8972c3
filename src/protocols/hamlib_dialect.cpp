// The dialect of a Hamlib network server. The read rig is asked for frequency and mode at its
// row's interval, never while an earlier question is unanswered, so a slow server (rigctld asks
// the radio for every request) is not buried under requests; answers come back as bytes on later
// ticks, so no tick ever waits for one.

#include <array>
#include <optional>

#include "protocols/hamlib_net.h"
#include "protocols/kind_dialects.h"

namespace tavro {
namespace {

struct HamlibState : DialectState {
  std::array<hamlib::ReplyReader, kSlotCount> readers;
  std::array<std::optional<IClock::TimePoint>, kSlotCount> lastAsked;
};

// Marks a slot whose answers are being followed. The poll cycle and the page drop a slot's
// receive state (rxCount to 0) when its port opens or returns: that is a new connection, which
// owes nothing.
constexpr int kFollowing = 1;

class Hamlib final : public StatefulDialect<HamlibState> {
 public:
  bool Receive(DialectLine& line, std::string& freq, std::string& mode) const override {
    hamlib::ReplyReader& reader = Reader(line);
    const ByteRead read = line.Read();
    if (!read.HasByte()) return false;
    ApplyDecoded(reader.Take(read.byte), freq, mode);
    return true;
  }

  Task Poll(DialectLine& line) const override {
    hamlib::ReplyReader& reader = Reader(line);
    if (!line.IsOpen() || reader.OwesPoll()) co_return;
    auto& last = StateOf(line).lastAsked[Index(line)];
    const IClock::TimePoint now = line.env.Now();
    const std::chrono::milliseconds interval{line.Row().netPollMs};
    if (last && now - *last < interval) co_return;
    if (reader.OwedCount() + 2 > hamlib::kMaxOwed) co_return;
    reader.Expect(hamlib::Owed::kFrequency);
    reader.Expect(hamlib::Owed::kMode);
    last = now;
    line.WriteText(hamlib::kAskFrequency);
    line.WriteText(hamlib::kAskMode);
  }

  Task Send(DialectLine& line, const SendOrder& order) const override {
    hamlib::ReplyReader& reader = Reader(line);
    // A follower is never read: the reports its earlier changes earned are dropped here, so they
    // neither fill its connection nor wait to be taken for answers.
    if (!line.Row().read) {
      line.DiscardWaiting();
      reader.Reset();
    }
    if (order.freqChanged) {
      if (const auto command = hamlib::BuildSetFrequency(order.dialMHz)) WriteOwing(line, reader, *command);
    }
    if (order.modeChanged && !order.mode.empty()) {
      if (const auto command = hamlib::BuildSetMode(order.mode, order.dialMHz)) WriteOwing(line, reader, *command);
    }
    co_return;
  }

  SendSkip FrequencySkip(const RigRow&, double dialMHz) const override {
    return FieldSkip(hamlib::BuildSetFrequency(dialMHz).has_value(), dialMHz);
  }
  bool HasModeCode(std::string_view mode, double dialMHz) const override {
    return hamlib::BuildSetMode(mode, dialMHz).has_value();
  }

 private:
  static std::size_t Index(const DialectLine& line) { return static_cast<std::size_t>(line.slot); }

  static hamlib::ReplyReader& Reader(DialectLine& line) {
    HamlibState& state = StateOf(line);
    hamlib::ReplyReader& reader = state.readers[Index(line)];
    if (line.rx.rxCount != kFollowing) {
      reader.Reset();
      state.lastAsked[Index(line)].reset();
      line.rx.rxCount = kFollowing;
    }
    return reader;
  }

  static void WriteOwing(DialectLine& line, hamlib::ReplyReader& reader, const std::string& command) {
    // A server that has left this many answers owing is not listening; its port's health sees to it.
    if (!reader.Expect(hamlib::Owed::kAck)) return;
    line.WriteText(command);
  }
};

}  // namespace

const IRigDialect& HamlibDialect() {
  static const Hamlib dialect;
  return dialect;
}

}  // namespace tavro
