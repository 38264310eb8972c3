#include "protocols/rig_kinds.h"

#include <vector>

#include "protocols/kind_dialects.h"
#include "resources/template102.h"

namespace tavro {
namespace {

// ICOM and Kenwood rigs run one stop bit; the YAESU rigs want two.
constexpr LineSettings kOneStopBit{8, 1};
constexpr LineSettings kTwoStopBits{8, 2};

// By kind number: name, transport, line settings, reports, asked on open, tune rule, row controls, dialect.
const std::vector<RigKindTraits>& Table() {
  using enum Reports;
  const auto& names = template102::kRigKindNames;
  static const std::vector<RigKindTraits> kinds{
      // 0 "ICOM": CI-V, whose transceive reports are only listened to.
      {names[0], Transport::kSerial, kOneStopBit, kPushed, OpenAsk::kState, TuneRule::kNone, {.addresses = true, .dataModes = true}, &IcomDialect()},
      // 1 "YAESU1(817)"
      {names[1], Transport::kSerial, kTwoStopBits, kPolled, OpenAsk::kNothing, TuneRule::kNone, {}, &Yaesu1Dialect()},
      // 2 "YAESU2(1000MKV)": told the direction, though its status request does not wait for it.
      {names[2], Transport::kSerial, kTwoStopBits, kPolled, OpenAsk::kNothing, TuneRule::kPanelDirection, {}, &Yaesu2Dialect()},
      // 3 "YAESU3(FTDX5K)": its poll request waits while the operator tunes.
      {names[3], Transport::kSerial, kTwoStopBits, kPolled, OpenAsk::kNothing, TuneRule::kPanelDirection, {}, &Yaesu3Dialect()},
      // 4 "KENWOOD": auto-information turned on and the state asked when the port opens; polled as
      // YAESU3 is (and so told the direction) only when its reports do not come.
      {names[4], Transport::kSerial, kOneStopBit, kPushed, OpenAsk::kState, TuneRule::kPanelDirection, {}, &KenwoodDialect()},
      // 5 "Hamlib": a server of Hamlib's network protocol, asked for frequency and mode at the row's interval.
      {names[5], Transport::kNetwork, kOneStopBit, kPolled, OpenAsk::kNothing, TuneRule::kNone, {.digits = false},
       &HamlibDialect()},
  };
  return kinds;
}

// No kind chosen: notices call it "this rig"; the port opens with two stop bits, and nothing is read or sent.
const RigKindTraits kNoKind{"this rig", Transport::kSerial, kTwoStopBits, Reports::kNone, OpenAsk::kNothing, TuneRule::kNone,
                            {}, nullptr};

}  // namespace

std::span<const RigKindTraits> RigKinds() { return Table(); }

int KindCount() { return static_cast<int>(Table().size()); }

bool IsKnownKind(int kind) { return kind >= 0 && kind < KindCount(); }

const RigKindTraits& KindTraits(int kind) {
  return IsKnownKind(kind) ? Table()[static_cast<std::size_t>(kind)] : kNoKind;
}

}  // namespace tavro
