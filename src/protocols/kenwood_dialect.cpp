// The Kenwood dialect, also spoken by Elecraft radios and many SDR programs. As the read rig it is
// told to report its changes by itself (auto-information, AI2, else AI1), asked whether that took
// and asked once for its state and model when its port opens; from then on its reports are only listened to, as ICOM transceive reports are. A
// radio that refuses auto-information, or says nothing for a while after it was asked something,
// is polled as a YAESU3 rig is. As a follower it gets "FA" and "MD", with the data flag of its
// model.

#include <array>
#include <chrono>

#include "protocols/kenwood.h"
#include "protocols/kind_dialects.h"
#include "protocols/rig_dialects.h"

namespace tavro {
namespace {

using kenwood::DataCommand;
using kenwood::Report;

// Ticks a read rig may stay silent after it was asked its state or sent a change before it is
// taken for one that does not report by itself: about a second at the 5 ms tick.
constexpr int kQuietTicksBeforePolling = 200;
// Polled as YAESU3 is: the frequency on every cycle, the mode on every tenth.
constexpr int kModePollEvery = 10;
constexpr std::chrono::milliseconds kCommandSettle{10};
// The highest frequency the bridge carries (the panel's range). The field holds up to 100 GHz;
// a report beyond 20 GHz is no radio of this family's and is dropped as noise.
constexpr std::uint64_t kMaxReportedHz = 20'000'000'000;

struct SlotLine {
  kenwood::MessageSplitter splitter;
  char mode = 0;                       // the last mode code heard
  int data = kenwood::kDataUnknown;    // the last data flag heard
  // Until the radio names its model, the data flag is Kenwood's own.
  DataCommand dataCommand = DataCommand::kDA;
  bool modelAsked = false;
  int autoInfo = kenwood::kAutoInfoOff;  // the level last asked for
  // A round of "AIn;AI;IF;": the status answer comes after whatever the radio said to the two
  // auto-information commands, so when it comes, what they got is known.
  bool statusAsked = false;              // "IF;" of the round sent and not yet answered
  int autoInfoHeard = -1;                // the answer to "AI;" in this round; -1: none
  bool refusedInRound = false;           // a "?;" came in this round
  bool pushSeen = false;                 // a report came that nobody asked for
  bool polling = false;                  // fallen back to asking on every cycle
  int quietTicks = -1;                   // ticks since a request nothing was heard of; -1: none waits
  int modePollCount = 0;
};

struct KenwoodState : DialectState {
  std::array<SlotLine, kSlotCount> slots{};
};

class Kenwood final : public StatefulDialect<KenwoodState> {
 public:
  bool Receive(DialectLine& line, std::string& freq, std::string& mode) const override {
    SlotLine& s = Slot(line);
    // The link dropped the message in progress (a port that closed, a rig no longer read).
    if (line.rx.rxCount == 0 && s.splitter.Pending() > 0) s.splitter.Reset();
    const ByteRead read = line.Read();
    if (!read.HasByte()) return false;
    const auto message = s.splitter.Push(read.byte);
    line.rx.rxCount = s.splitter.Pending();
    if (message) Handle(line, s, kenwood::ParseReport(*message), freq, mode);
    return true;
  }

  Task AskState(DialectLine& line) const override {
    SlotLine& s = Slot(line);
    s = SlotLine{};
    s.modelAsked = true;
    StartRound(line, s, kenwood::kAutoInfoOn);
    line.WriteText(kenwood::kAskIdentity);
    co_return;
  }

  bool NeedsTicks(DialectLine& line) const override {
    const SlotLine& s = Slot(line);
    return s.polling || s.quietTicks >= 0;
  }

  Task Poll(DialectLine& line) const override {
    SlotLine& s = Slot(line);
    if (!s.polling) {
      if (s.quietTicks >= 0 && ++s.quietTicks > kQuietTicksBeforePolling) StartPolling(s);
      if (!s.polling) co_return;
    }
    // As YAESU3: the frequency request waits while the operator tunes.
    if (line.env.TuneDirection() != 0) co_return;
    if (line.IsOpen()) {
      co_await Pause(line.pacer, kCommandSettle);
      line.WriteText(kenwood::kAskFrequency);
      co_await Pause(line.pacer, kCommandSettle);
    }
    if (s.modePollCount >= kModePollEvery) {
      s.modePollCount = 0;
      if (line.IsOpen()) {
        line.WriteText(kenwood::kAskMode);
        if (s.dataCommand == DataCommand::kDA) line.WriteText("DA;");
        if (s.dataCommand == DataCommand::kDT) line.WriteText("DT;");
      }
    }
    ++s.modePollCount;
  }

  Task Send(DialectLine& line, const SendOrder& order) const override {
    SlotLine& s = Slot(line);
    const bool read = line.Row().read;
    if (!read) {
      // A follower is never read otherwise; what it said since the last change names its model.
      TakeFollowerAnswers(line, s);
      if (!s.modelAsked) {
        s.modelAsked = true;
        line.WriteText(kenwood::kAskIdentity);
      }
    }
    bool sent = false;
    if (order.modeChanged && !order.mode.empty()) {
      if (const auto code = kenwood::SendModeCode(order.mode, order.dialMHz, s.dataCommand)) {
        line.WriteText(kenwood::BuildMode(code->mode));
        if (code->data) {
          if (const auto flag = kenwood::BuildDataFlag(s.dataCommand, *code->data)) line.WriteText(*flag);
        }
        sent = true;
      }
    }
    if (order.freqChanged) {
      if (const auto text = kenwood::BuildFrequency(order.dialMHz)) {
        line.WriteText(*text);
        sent = true;
      }
    }
    // A radio that reports by itself reports what it was told; one never heard to do so is
    // watched for that, and polled when it stays silent.
    if (read && sent && !s.pushSeen && !s.polling && s.quietTicks < 0) s.quietTicks = 0;
    co_return;
  }

  SendSkip FrequencySkip(const RigRow&, double dialMHz) const override {
    return FieldSkip(kenwood::FrequencyField(dialMHz).has_value(), dialMHz);
  }
  // The radio's model is not known here, so this answers for Kenwood's own data flag.
  bool HasModeCode(std::string_view mode, double dialMHz) const override {
    return kenwood::SendModeCode(mode, dialMHz, DataCommand::kDA).has_value();
  }

 private:
  static SlotLine& Slot(DialectLine& line) { return StateOf(line).slots[static_cast<std::size_t>(line.slot)]; }

  // Turns auto-information on at `level`, asks whether it took, and asks the state.
  static void StartRound(DialectLine& line, SlotLine& s, int level) {
    s.autoInfo = level;
    s.statusAsked = true;
    s.autoInfoHeard = -1;
    s.refusedInRound = false;
    s.quietTicks = 0;
    line.WriteText(kenwood::BuildAutoInfo(level));
    line.WriteText(kenwood::kAskAutoInfo);
    line.WriteText(kenwood::kAskStatus);
  }

  // The round's status came: auto-information is on when the radio says so, or said nothing
  // against it; otherwise the older level is tried, then polling.
  static void EndRound(DialectLine& line, SlotLine& s) {
    s.statusAsked = false;
    if (s.polling) return;
    const bool on = s.autoInfoHeard > 0 || (s.autoInfoHeard < 0 && !s.refusedInRound);
    if (on) return;
    if (s.autoInfo == kenwood::kAutoInfoOn) {
      StartRound(line, s, kenwood::kAutoInfoOld);
    } else {
      StartPolling(s);
    }
  }

  static void StartPolling(SlotLine& s) {
    s.polling = true;
    s.quietTicks = -1;
    s.autoInfo = kenwood::kAutoInfoOff;
    s.modePollCount = kModePollEvery;  // the mode goes with the first poll
  }

  static std::string ModeName(const SlotLine& s) {
    return std::string(kenwood::ReceiveModeName(s.mode, s.data, s.dataCommand));
  }

  // A model number: its data flag is asked for, so the mode of a radio in data mode is read whole.
  static void TakeModel(DialectLine& line, SlotLine& s, int model, bool ask) {
    s.dataCommand = kenwood::DataCommandOfModel(model);
    if (!ask) return;
    if (s.dataCommand == DataCommand::kDA) line.WriteText("DA;");
    if (s.dataCommand == DataCommand::kDT) line.WriteText("DT;");
  }

  static void Handle(DialectLine& line, SlotLine& s, const Report& r, std::string& freq, std::string& mode) {
    using Kind = Report::Kind;
    if (r.kind == Kind::kIgnored) return;
    if ((r.kind == Kind::kFrequency || r.kind == Kind::kStatus) && r.hz > kMaxReportedHz) return;
    if (r.kind != Kind::kRefused) {
      // Heard. A frequency or mode nobody asked for shows the radio reports by itself.
      const bool asked = s.quietTicks >= 0 || s.statusAsked || s.polling;
      if (!asked && (r.kind == Kind::kFrequency || r.kind == Kind::kMode || r.kind == Kind::kStatus)) s.pushSeen = true;
      s.quietTicks = -1;
    }
    switch (r.kind) {
      case Kind::kFrequency:
        freq = kenwood::MHzText(r.hz);
        break;
      case Kind::kStatus:
        freq = kenwood::MHzText(r.hz);
        s.mode = r.mode;
        mode = ModeName(s);
        if (s.statusAsked) EndRound(line, s);
        break;
      case Kind::kMode:
        s.mode = r.mode;
        mode = ModeName(s);
        break;
      case Kind::kDataFlag:
        // A DT report shows an Elecraft, whatever it called itself.
        s.dataCommand = r.dataCommand;
        s.data = r.value;
        if (s.mode != 0) mode = ModeName(s);
        break;
      case Kind::kIdentity:
        TakeModel(line, s, r.value, /*ask=*/true);
        // A mode heard before the model may read otherwise with the model's data flag.
        if (s.mode != 0) mode = ModeName(s);
        break;
      case Kind::kRefused:
        // Before the round's status: one of its auto-information commands was not taken.
        if (s.statusAsked) s.refusedInRound = true;
        break;
      case Kind::kAutoInfo:
        if (s.statusAsked) s.autoInfoHeard = r.value;
        break;
      case Kind::kIgnored:
        break;
    }
  }

  static void TakeFollowerAnswers(DialectLine& line, SlotLine& s) {
    while (line.BytesWaiting()) {
      const ByteRead read = line.Read();
      if (!read.HasByte()) return;
      const auto message = s.splitter.Push(read.byte);
      if (!message) continue;
      const Report r = kenwood::ParseReport(*message);
      if (r.kind == Report::Kind::kIdentity) TakeModel(line, s, r.value, /*ask=*/false);
      if (r.kind == Report::Kind::kDataFlag) s.dataCommand = r.dataCommand;
    }
  }
};

}  // namespace

const IRigDialect& KenwoodDialect() {
  static const Kenwood dialect;
  return dialect;
}

}  // namespace tavro
