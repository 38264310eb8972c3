#pragma once
// ReceivePort and SendPort: the one place where frequency texts and mode names become bytes for
// a rig and back. What every dialect shares (the entry checks, the receive loop, the offset, the
// per-slot receive state) lives here; each turn goes to the dialect that the kind table names for
// the row's kind (rig_kinds.h), whose frame building and parsing are pure functions in civ.h,
// yaesu.h and mode_table.h.

#include <memory>
#include <string>

#include "platform/paced_task.h"
#include "protocols/port_io.h"
#include "protocols/rig_dialect.h"
#include "protocols/rig_environment.h"

namespace tavro {

// The frequency in MHz that SendPort puts on a rig's dial for a link frequency text: the text
// read as a decimal, less the rig's own offset when that is on.
double DialFrequencyMHz(const RigRow& row, const std::string& freq);

// Whether SendPort would send a frequency command for `freq` to a rig with this row: false when
// the value, after the rig's offset, does not fit that dialect's frequency field. A row without a
// valid kind sends nothing and so holds everything.
bool FrequencyFieldHolds(const RigRow& row, const std::string& freq);

// Whether SendPort would send some form of `mode` to a rig with this row (the name itself or a
// near form). A row without a valid kind sends nothing and so holds everything.
bool ModeFormExists(const RigRow& row, const std::string& freq, const std::string& mode);

// What SendPort does with a change for this row: which halves it tries and which of those it
// leaves out. A row without a valid kind tries nothing.
struct SendPlan {
  bool freqTried = false;
  SendSkip freqSkip = SendSkip::kNone;
  bool modeTried = false;
  bool modeSkipped = false;
  std::string modeSentAs;  // the near form the mode goes out in; empty when it goes as asked
  bool modeDataDropped = false;  // the near form is a data mode's base: the rig has no data modes
  double dialMHz = 0.0;  // the frequency as it would go on the rig's dial
};
SendPlan PlanSend(const RigRow& row, const std::string& freq, const std::string& mode, bool freqChanged,
                  bool modeChanged);

// The calls the poll cycle makes into the dialects, as an interface so the cycle can also be
// driven by a scripted stand-in. Each is a task: the protocol's pauses between the bytes are
// awaited on the pacer, so the caller must keep the task, and what it refers to, alive until it
// ends.
class IRigDialects {
 public:
  virtual ~IRigDialects() = default;
  // Empties `freq` and `mode`, reads what waits on the read rig's port, decodes it and sends the
  // dialect's poll request. When the task ends `freq` and/or `mode` hold newly decoded values.
  virtual Task ReceivePort(int slot, std::string& freq, std::string& mode) = 0;
  // As ReceivePort, without the poll request: takes the answer that arrived while the request's
  // own pause ran, so it is relayed in the same tick instead of a tick later.
  virtual Task ReceiveAnswer(int slot, std::string& freq, std::string& mode) {
    (void)slot;
    freq.clear();
    mode.clear();
    co_return;
  }
  // Sends what the flags call for to the rig on `slot`, in its dialect, after its own offset.
  virtual Task SendPort(int slot, std::string freq, std::string mode, bool freqChanged, bool modeChanged) = 0;
  // Asks a rig whose kind is asked when its port opens (ICOM) once for its frequency and mode, so
  // the link starts from the rig's real state; the answers arrive as reports. Nothing for the
  // other kinds.
  virtual Task AskState(int slot) = 0;
  // A read rig whose kind reports by itself, but which must be asked on every tick for now (the
  // dialect's NeedsTicks): the poll timer keeps running for it.
  virtual bool NeedsTicks(int) { return false; }
  // rxCount of a slot: bytes of a partially received frame. The page and the poll cycle only
  // ever reset it.
  virtual int RxCount(int slot) const = 0;
  virtual void ResetReceive(int slot) = 0;
  // What the read rig's replies on `slot` have shown since its receive state was last reset.
  virtual ReplyFindings Findings(int) const { return {}; }
};

class RigDialects final : public IRigDialects {
 public:
  RigDialects(IPortIo& ports, IPacer& pacer, const IRigEnvironment& env);
  ~RigDialects() override;
  RigDialects(const RigDialects&) = delete;
  RigDialects& operator=(const RigDialects&) = delete;

  Task ReceivePort(int slot, std::string& freq, std::string& mode) override;
  Task ReceiveAnswer(int slot, std::string& freq, std::string& mode) override;
  Task SendPort(int slot, std::string freq, std::string mode, bool freqChanged, bool modeChanged) override;
  Task AskState(int slot) override;
  bool NeedsTicks(int slot) override;
  int RxCount(int slot) const override;
  void ResetReceive(int slot) override;
  ReplyFindings Findings(int slot) const override;

 private:
  struct Impl;
  // The receive loop both share; false when the slot is not to be read at all.
  bool ReadWaiting(int slot, std::string& freq, std::string& mode);
  std::unique_ptr<Impl> m_impl;
};

}  // namespace tavro
