#pragma once
// One rig dialect: how a kind of rig turns bytes into a frequency text and a mode name and back.
// RigDialects runs the parts every dialect shares (the entry checks, the receive loop, the offset)
// and hands each turn to the dialect of the row's kind, which the kind table names.
//
// A dialect object is stateless and shared; what it must remember between calls (a clarifier, a
// stall count) lives in the state it makes, one per dialect for all slots, since only one rig is
// read at a time.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/paced_task.h"
#include "protocols/civ.h"
#include "protocols/port_io.h"
#include "protocols/rig_environment.h"

namespace tavro {

class IRigDialects;

// Why SendPort leaves half of a change out for a rig: the value has no place in its dialect.
enum class SendSkip {
  kNone,
  kNegative,       // the frequency is below zero after the rig's offset
  kTooManyDigits,  // wider than a YAESU3 rig's digit count
  kOutOfRange,     // beyond the dialect's frequency field (YAESU1/2 from 1000 MHz, ICOM from 10 GHz)
  kUnknownMode,    // the dialect has no code for the mode name, nor for a near form of it
  kNearMode,       // the mode went out in a near form ("AM-N" as "AM", "PKT-U" as "USB")
  kBadDigitCount,  // a YAESU3 rig's digit count is none its frequency field can have
};

// What a dialect remembers between calls; each dialect derives its own.
struct DialectState {
  virtual ~DialectState() = default;
};

// What a polled rig has been asked and not yet answered, and how many answers still to come were
// asked before the bridge last changed the rig: those carry the rig's state from before the change
// and are no news. Requests a rig leaves unanswered are not counted beyond a few, so a rig that
// lost some costs no more than that many answers after a change.
struct AskLedger {
  static constexpr int kMostInFlight = 3;
  int inFlight = 0;
  int stale = 0;

  void Asked() { inFlight = inFlight < kMostInFlight ? inFlight + 1 : kMostInFlight; }
  // An answer came: true when it was asked before the last change.
  bool Answered() {
    if (inFlight > 0) --inFlight;
    if (stale == 0) return false;
    --stale;
    return true;
  }
  void Changed() { stale = inFlight; }
};

// What the replies of a read rig show that the operator should know: the digit count of the
// frequency replies it sends when that differs from its row's (0 while they fit).
struct ReplyFindings {
  int otherDigits = 0;
};

// The slot a dialect works on in one call: its port, its receive state, the pacer for its pauses,
// the rows and the panel, and the link itself for a dialect that reads before it sends.
struct DialectLine {
  IPortIo& ports;
  IPacer& pacer;
  const IRigEnvironment& env;
  IRigDialects& link;
  int slot;
  ReceiveState& rx;
  DialectState* state;  // what the dialect's MakeState made; null when it makes none
  AskLedger& asks;
  ReplyFindings& findings;

  const RigRow& Row() const { return env.Row(slot); }
  bool IsOpen() const { return ports.IsOpen(slot); }
  // The port is open and its driver holds bytes.
  bool BytesWaiting() { return ports.IsOpen(slot) && ports.BytesWaiting(slot) > 0; }
  ByteRead Read() { return ports.ReadByte(slot); }
  // Appends one byte read from the port to the frame in progress; false when no byte came.
  bool ReadInto();
  // Reads and drops whatever waits; false when a read brought no byte.
  bool DiscardWaiting();
  // The first failed write ends the message; the rest of it is dropped.
  void Write(std::span<const std::uint8_t> bytes);
  void WriteText(std::string_view text);
  // A poll request that the rig answers with one report went out.
  void Asked() { asks.Asked(); }
};

// A change as SendPort hands it to a dialect: the frequency already on the rig's own dial.
struct SendOrder {
  double dialMHz = 0.0;
  std::string mode;
  bool freqChanged = false;
  bool modeChanged = false;
};

class IRigDialect {
 public:
  virtual ~IRigDialect() = default;

  // A new state for this dialect, or null when it keeps none.
  virtual std::unique_ptr<DialectState> MakeState() const { return nullptr; }

  // One turn of ReceivePort's loop while bytes wait. False when a read brought no byte, which
  // ends the loop: a port that keeps reporting input it cannot deliver must not hold the tick.
  virtual bool Receive(DialectLine& line, std::string& freq, std::string& mode) const = 0;
  // After the loop, for a kind whose reports are polled: the request the next calls decode.
  virtual Task Poll(DialectLine& line) const;
  // For a kind that is asked when its port opens: asks once for the frequency and mode; the
  // answers arrive as reports.
  virtual Task AskState(DialectLine& line) const;
  // For a kind that reports by itself: true while the link must not sleep on it but call Receive
  // and Poll on every tick, because its reports are not coming (it has fallen back to being
  // polled) or are not yet known to come.
  virtual bool NeedsTicks(DialectLine&) const { return false; }
  virtual Task Send(DialectLine& line, const SendOrder& order) const = 0;

  // What Send would leave out, without sending: why a frequency has no field, whether a mode has
  // a code, and whether the mode goes with every change or only with a changed mode.
  virtual SendSkip FrequencySkip(const RigRow& row, double dialMHz) const = 0;
  virtual bool HasModeCode(std::string_view mode, double dialMHz) const = 0;
  virtual bool SendsModeWithEveryChange() const { return false; }
  // Which name's code goes out for `mode` to this row's rig: the name itself, a near form, or
  // nothing. A dialect without near forms sends what it has a code for.
  virtual ModeChoice ChooseMode(const RigRow& row, std::string_view mode, double dialMHz) const {
    (void)row;
    if (!HasModeCode(mode, dialMHz)) return {};
    return {mode, false, false};
  }
};

// A dialect whose state is a `State`.
template <typename State>
class StatefulDialect : public IRigDialect {
 public:
  std::unique_ptr<DialectState> MakeState() const final { return std::make_unique<State>(); }

 protected:
  static State& StateOf(DialectLine& line) { return static_cast<State&>(*line.state); }
};

// The skip for a frequency whose field holds it (`fits`) or not: below zero, else out of range.
SendSkip FieldSkip(bool fits, double dialMHz);

// What one step of a decoder produced goes into the call's results.
inline void ApplyDecoded(const Decoded& decoded, std::string& freq, std::string& mode) {
  if (decoded.freq) freq = *decoded.freq;
  if (decoded.mode) mode = *decoded.mode;
}

}  // namespace tavro
