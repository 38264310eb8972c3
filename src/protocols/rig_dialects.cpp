/*
 * Runs the parts of rig traffic that do not depend on the dialect and hands the rest to the
 * dialect of the row's kind. Receiving drains the port through one frame buffer per slot, then
 * polls where the kind has to be asked. Sending converts the frequency to the rig's dial, lets the
 * dialect write it, and marks the requests still open as outdated, so that the receive side can
 * drop their answers. The planning functions work from the same dial frequency but touch no port.
 */
#include "protocols/rig_dialects.h"

#include <array>
#include <vector>

#include "protocols/civ.h"
#include "protocols/number_text.h"
#include "protocols/rig_kinds.h"

namespace tavro {
namespace {

// Subtracting a rig's offset can leave its dial frequency a few thousandths of a hertz under a
// whole unit (an offset typed with more decimals than a rig shows, such as 116.000000005), and the
// YAESU fields truncate to whole units. A hundredth of a hertz lifts such a value back onto the
// unit it stands for; it never carries a value that is a whole unit short.
constexpr double kTargetNudgeMHz = 0.00000001;

bool ValidSlot(int slot) { return slot >= 0 && slot < kSlotCount; }

}  // namespace

struct RigDialects::Impl {
  IPortIo& ports;
  IPacer& pacer;
  const IRigEnvironment& env;
  std::array<ReceiveState, kSlotCount> rx{};
  std::array<AskLedger, kSlotCount> asks{};
  std::array<ReplyFindings, kSlotCount> findings{};
  // What each kind's dialect remembers, by kind number.
  std::vector<std::unique_ptr<DialectState>> states;

  Impl(IPortIo& p, IPacer& c, const IRigEnvironment& e) : ports(p), pacer(c), env(e) {
    // The position in this list is the kind number that Line looks up, so a kind without a dialect
    // still needs its null entry; skipping it would shift the later kinds onto the wrong state.
    for (const RigKindTraits& kind : RigKinds()) states.push_back(kind.dialect ? kind.dialect->MakeState() : nullptr);
  }

  // Slots of the same kind get the same state object, while buffer, ledger and findings belong to
  // the slot. The slot is used as an index unchecked, so callers test it with ValidSlot first.
  DialectLine Line(IRigDialects& link, int slot, int kind) {
    DialectState* state = IsKnownKind(kind) ? states[static_cast<std::size_t>(kind)].get() : nullptr;
    const auto s = static_cast<std::size_t>(slot);
    return DialectLine{ports, pacer, env, link, slot, rx[s], state, asks[s], findings[s]};
  }
};

RigDialects::RigDialects(IPortIo& ports, IPacer& pacer, const IRigEnvironment& env)
    : m_impl(std::make_unique<Impl>(ports, pacer, env)) {}

RigDialects::~RigDialects() = default;

// The results are written through references, so the caller's strings must outlive the task.
Task RigDialects::ReceivePort(int slot, std::string& freq, std::string& mode) {
  // A true result also means that the row is read and its kind has a dialect, which is why the
  // dialect is used below without a null check.
  if (!ReadWaiting(slot, freq, mode)) co_return;
  const RigRow& row = m_impl->env.Row(slot);
  const RigKindTraits& kind = KindTraits(row.kind);
  DialectLine line = m_impl->Line(*this, slot, row.kind);
  if (kind.reports == Reports::kPolled || kind.dialect->NeedsTicks(line)) co_await kind.dialect->Poll(line);
}

// Decodes what has already arrived but sends no further request, unlike ReceivePort.
Task RigDialects::ReceiveAnswer(int slot, std::string& freq, std::string& mode) {
  ReadWaiting(slot, freq, mode);
  co_return;
}

bool RigDialects::ReadWaiting(int slot, std::string& freq, std::string& mode) {
  freq.clear();
  mode.clear();
  if (!ValidSlot(slot)) return false;
  Impl& impl = *m_impl;
  const RigRow& row = impl.env.Row(slot);
  ReceiveState& rx = impl.rx[static_cast<std::size_t>(slot)];
  if (!row.use || !row.read) {
    // A half-received frame is dropped here, so bytes that come after the row is switched on again
    // are not appended to it.
    rx.rxCount = 0;
    return false;
  }
  const RigKindTraits& kind = KindTraits(row.kind);
  if (kind.dialect == nullptr) return false;
  DialectLine line = impl.Line(*this, slot, row.kind);

  while (line.BytesWaiting()) {
    // The addresses are taken from the row only between frames; an edit to the row in the middle
    // of a frame takes effect with the next one.
    if (rx.rxCount == 0) {
      rx.civToRig = false;
      rx.civRigAddress = civ::ParseAddress(row.rigId);
      rx.civPcAddress = civ::ParseAddress(row.pcId);
    }
    if (kind.reports != Reports::kPolled) {
      if (!kind.dialect->Receive(line, freq, mode)) break;
      continue;
    }
    // Each report answers one request; one asked before the bridge changed the rig still tells
    // the state from before the change, and is left out.
    std::string turnFreq = freq;
    // The turn decodes into copies, so an outdated report can be discarded without losing what
    // earlier turns of this call found.
    std::string turnMode = mode;
    const bool more = kind.dialect->Receive(line, turnFreq, turnMode);
    // A turn that only adds a byte to an unfinished frame changes neither text and must not use up
    // a request. With two requests open when a change was sent, the next two reports that get here
    // are dropped and the third is taken.
    if (turnFreq != freq || turnMode != mode) {
      if (!line.asks.Answered()) {
        freq = std::move(turnFreq);
        mode = std::move(turnMode);
      }
    }
    if (!more) break;
  }
  return true;
}

bool RigDialects::NeedsTicks(int slot) {
  if (!ValidSlot(slot)) return false;
  Impl& impl = *m_impl;
  const int kindNumber = impl.env.Row(slot).kind;
  const IRigDialect* dialect = KindTraits(kindNumber).dialect;
  if (dialect == nullptr) return false;
  DialectLine line = impl.Line(*this, slot, kindNumber);
  return dialect->NeedsTicks(line);
}

Task RigDialects::AskState(int slot) {
  if (!ValidSlot(slot)) co_return;
  Impl& impl = *m_impl;
  const int kindNumber = impl.env.Row(slot).kind;
  const RigKindTraits& kind = KindTraits(kindNumber);
  // A closed port ends the call before any request goes out.
  if (kind.dialect == nullptr || kind.askOnOpen != OpenAsk::kState || !impl.ports.IsOpen(slot)) co_return;
  DialectLine line = impl.Line(*this, slot, kindNumber);
  co_await kind.dialect->AskState(line);
}

double DialFrequencyMHz(const RigRow& row, const std::string& freq) {
  double freqMHz = ParseDecimal(freq);
  // With an offset of 116, a panel frequency of 144.3 becomes 28.3 on the dial plus the nudge;
  // without an offset the parsed value is passed on untouched.
  if (row.offsetOn) freqMHz = freqMHz - ParseDecimal(row.offsetMHz) + kTargetNudgeMHz;
  return freqMHz;
}

bool FrequencyFieldHolds(const RigRow& row, const std::string& freq) {
  const IRigDialect* dialect = KindTraits(row.kind).dialect;
  // A kind without a dialect has no field that could refuse the frequency, so it counts as held.
  return dialect == nullptr || dialect->FrequencySkip(row, DialFrequencyMHz(row, freq)) == SendSkip::kNone;
}

bool ModeFormExists(const RigRow& row, const std::string& freq, const std::string& mode) {
  const IRigDialect* dialect = KindTraits(row.kind).dialect;
  return dialect == nullptr || !dialect->ChooseMode(row, mode, DialFrequencyMHz(row, freq)).sent.empty();
}

SendPlan PlanSend(const RigRow& row, const std::string& freq, const std::string& mode, bool freqChanged,
                  bool modeChanged) {
  SendPlan plan;
  const IRigDialect* dialect = KindTraits(row.kind).dialect;
  if (dialect == nullptr || (!freqChanged && !modeChanged)) return plan;
  plan.dialMHz = DialFrequencyMHz(row, freq);
  plan.freqTried = freqChanged;
  if (freqChanged) plan.freqSkip = dialect->FrequencySkip(row, plan.dialMHz);
  // An empty mode is not tried, even for a dialect that sends the mode with every change.
  plan.modeTried = !mode.empty() && (dialect->SendsModeWithEveryChange() || modeChanged);
  if (plan.modeTried) {
    const ModeChoice choice = dialect->ChooseMode(row, mode, plan.dialMHz);
    plan.modeSkipped = choice.sent.empty();
    if (choice.nearForm) plan.modeSentAs = std::string(choice.sent);
    plan.modeDataDropped = choice.dataDropped;
  }
  return plan;
}

// The texts are taken by value because the task can pause inside the dialect's Send, when a
// caller's strings may already be gone.
Task RigDialects::SendPort(int slot, std::string freq, std::string mode, bool freqChanged, bool modeChanged) {
  if (!freqChanged && !modeChanged) co_return;
  if (!ValidSlot(slot)) co_return;
  Impl& impl = *m_impl;
  const RigRow& row = impl.env.Row(slot);
  const IRigDialect* dialect = KindTraits(row.kind).dialect;
  if (dialect == nullptr) co_return;
  DialectLine line = impl.Line(*this, slot, row.kind);
  const SendOrder order{DialFrequencyMHz(row, freq), std::move(mode), freqChanged, modeChanged};
  co_await dialect->Send(line, order);
  // This runs after Send has finished, so requests the dialect counted while sending are treated
  // as outdated too.
  if (row.read) impl.asks[static_cast<std::size_t>(slot)].Changed();
}

int RigDialects::RxCount(int slot) const {
  return ValidSlot(slot) ? m_impl->rx[static_cast<std::size_t>(slot)].rxCount : 0;
}

// Clears only what belongs to the slot; the dialect's state stays, since other slots of the same
// kind share it.
void RigDialects::ResetReceive(int slot) {
  if (!ValidSlot(slot)) return;
  m_impl->rx[static_cast<std::size_t>(slot)].rxCount = 0;
  m_impl->asks[static_cast<std::size_t>(slot)] = {};
  m_impl->findings[static_cast<std::size_t>(slot)] = {};
}

ReplyFindings RigDialects::Findings(int slot) const {
  return ValidSlot(slot) ? m_impl->findings[static_cast<std::size_t>(slot)] : ReplyFindings{};
}

}  // namespace tavro
