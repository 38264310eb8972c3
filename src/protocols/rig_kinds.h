#pragma once
// What the program knows of each rig kind, one row per kind: how it is reached, its line
// settings, whether it reports by itself or must be asked, what it is asked when its port opens,
// whether it is told the tuning direction, which controls of its row take part, and its dialect.
// The dialects, the poll cycle, the port slots and the rig-control page all read the row; adding
// a kind is a row here, a dialect and its name among the kind selector's items (resources).
//
// A row's place in the table is its kind number: the kind selector's index and the settings'
// Maker value, so the numbers a settings file holds keep their meaning.

#include <span>
#include <string_view>

#include "protocols/rig_dialect.h"

namespace tavro {

// How the program reaches a rig.
enum class Transport {
  kSerial,   // a COM port, at the row's speed with the kind's line settings
  kNetwork,  // a TCP server that the row's COM name maps to in section Ports (or one the program starts)
};

// How the link learns what the read rig shows.
enum class Reports {
  kNone,    // nothing is ever read (a row with no kind chosen)
  kPushed,  // the rig reports by itself: the link listens, and may sleep until input arrives,
            // unless its dialect asks for ticks for now (NeedsTicks: its reports are not coming)
  kPolled,  // the rig answers only when asked: the read rig is asked on every tick
};

// What a rig is asked once when its port opens, so the link starts from its real state.
enum class OpenAsk {
  kNothing,
  kState,  // its frequency and mode (the dialect's AskState)
};

// Whether the read rig is told which way the operator is tuning on the panel.
enum class TuneRule {
  kNone,            // always 0
  kPanelDirection,  // 1 up, 2 down while the dial is dragged, Down/Up repeats or a scan runs
};

struct LineSettings {
  int dataBits = 8;
  int stopBits = 2;
};

// Which of a row's kind-dependent controls take part; the others are greyed out. The port,
// speed and DTR/RTS controls follow the transport.
struct RowControls {
  bool addresses = false;  // "ICOM RIG" and "PC": the CI-V addresses
  bool dataModes = false;  // the row's data-mode setting (IcomDataMode), offered on its kind selector
  // The page has always left these open whatever the kind.
  bool trxSend = true;
  bool digits = true;
};

struct RigKindTraits {
  // As the kind selector lists it and the notices name it ("ICOM", "YAESU3(FTDX5K)", ...).
  std::string_view name;
  Transport transport = Transport::kSerial;
  LineSettings line;
  Reports reports = Reports::kNone;
  OpenAsk askOnOpen = OpenAsk::kNothing;
  TuneRule tune = TuneRule::kNone;
  RowControls controls;
  const IRigDialect* dialect = nullptr;  // null: nothing is decoded or sent
};

// Every kind, by kind number.
std::span<const RigKindTraits> RigKinds();
int KindCount();
bool IsKnownKind(int kind);
// The row of `kind`; for a number that names no kind (no selection), the row of a rig with no
// kind chosen: its port opens as a YAESU rig's does, and nothing is read from it or sent to it.
const RigKindTraits& KindTraits(int kind);

}  // namespace tavro
