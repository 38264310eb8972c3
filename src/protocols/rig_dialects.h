#pragma once
// ReceivePort and SendPort: the one place where frequency texts and mode names become bytes for
// a rig and back. The dispatch on the rig kind, the per-slot receive state and the port traffic
// live here; the frame building and parsing they use are pure functions in civ.h, yaesu.h and
// mode_table.h.

#include <memory>
#include <string>

#include "platform/clock.h"
#include "protocols/port_io.h"
#include "protocols/rig_environment.h"

namespace tavro {

// The frequency in MHz that SendPort puts on a rig's dial for a link frequency text: the text
// read as a decimal, less the rig's own offset when that is on.
double DialFrequencyMHz(const RigRow& row, const std::string& freq);

// Whether SendPort would send a frequency command for `freq` to a rig with this row: false when
// the value, after the rig's offset, does not fit that dialect's frequency field. A row without a
// valid kind sends nothing and so holds everything.
bool FrequencyFieldHolds(const RigRow& row, const std::string& freq);

// The two calls the poll cycle makes into the dialects, as an interface so the cycle can also be
// driven by a scripted stand-in.
class IRigDialects {
 public:
  virtual ~IRigDialects() = default;
  // Empties `freq` and `mode`, reads what waits on the read rig's port, decodes it and sends the
  // dialect's poll request. On return `freq` and/or `mode` hold newly decoded values.
  virtual void ReceivePort(int slot, std::string& freq, std::string& mode) = 0;
  // Sends what the flags call for to the rig on `slot`, in its dialect, after its own offset.
  virtual void SendPort(int slot, const std::string& freq, const std::string& mode, bool freqChanged,
                        bool modeChanged) = 0;
  // rxCount of a slot: bytes of a partially received frame. The page and the poll cycle only
  // ever reset it.
  // A read rig whose port has just opened again is asked for what it shows now, where its
  // dialect can ask: an ICOM rig for its frequency and mode. The polled YAESU rigs are asked at
  // every tick anyway.
  virtual void AskReadRig(int /*slot*/) {}
  virtual int RxCount(int slot) const = 0;
  virtual void ResetReceive(int slot) = 0;
};

class RigDialects final : public IRigDialects {
 public:
  RigDialects(IPortIo& ports, IClock& clock, const IRigEnvironment& env);
  ~RigDialects() override;
  RigDialects(const RigDialects&) = delete;
  RigDialects& operator=(const RigDialects&) = delete;

  void ReceivePort(int slot, std::string& freq, std::string& mode) override;
  void SendPort(int slot, const std::string& freq, const std::string& mode, bool freqChanged,
                bool modeChanged) override;
  void AskReadRig(int slot) override;
  int RxCount(int slot) const override;
  void ResetReceive(int slot) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace tavro
