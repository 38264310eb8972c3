#include "protocols/rig_kinds.h"

#include <vector>

#include "protocols/kind_dialects.h"

namespace tavro {
namespace {

// ICOM rigs run one stop bit; the YAESU rigs want two.
constexpr LineSettings kOneStopBit{8, 1};
constexpr LineSettings kTwoStopBits{8, 2};

const std::vector<RigKindTraits>& Table() {
  static const std::vector<RigKindTraits> kinds{
      // 0 "ICOM": CI-V, whose transceive reports are only listened to.
      {.transport = Transport::kSerial,
       .line = kOneStopBit,
       .reports = Reports::kPushed,
       .askOnOpen = OpenAsk::kState,
       .tune = TuneRule::kNone,
       .controls = {.addresses = true},
       .dialect = &IcomDialect()},
      // 1 "YAESU1(817)"
      {.transport = Transport::kSerial,
       .line = kTwoStopBits,
       .reports = Reports::kPolled,
       .askOnOpen = OpenAsk::kNothing,
       .tune = TuneRule::kNone,
       .controls = {},
       .dialect = &Yaesu1Dialect()},
      // 2 "YAESU2(1000MKV)"
      {.transport = Transport::kSerial,
       .line = kTwoStopBits,
       .reports = Reports::kPolled,
       .askOnOpen = OpenAsk::kNothing,
       .tune = TuneRule::kPanelDirection,
       .controls = {},
       .dialect = &Yaesu2Dialect()},
      // 3 "YAESU3(FTDX5K)": its poll request waits while the operator tunes.
      {.transport = Transport::kSerial,
       .line = kTwoStopBits,
       .reports = Reports::kPolled,
       .askOnOpen = OpenAsk::kNothing,
       .tune = TuneRule::kPanelDirection,
       .controls = {},
       .dialect = &Yaesu3Dialect()},
  };
  return kinds;
}

// No kind chosen: the port opens with two stop bits, and nothing is read or sent.
const RigKindTraits kNoKind{.transport = Transport::kSerial,
                            .line = kTwoStopBits,
                            .reports = Reports::kNone,
                            .askOnOpen = OpenAsk::kNothing,
                            .tune = TuneRule::kNone,
                            .controls = {},
                            .dialect = nullptr};

}  // namespace

std::span<const RigKindTraits> RigKinds() { return Table(); }

int KindCount() { return static_cast<int>(Table().size()); }

bool IsKnownKind(int kind) { return kind >= 0 && kind < KindCount(); }

const RigKindTraits& KindTraits(int kind) {
  return IsKnownKind(kind) ? Table()[static_cast<std::size_t>(kind)] : kNoKind;
}

}  // namespace tavro
