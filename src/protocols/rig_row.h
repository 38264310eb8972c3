#pragma once
// The settings of one transceiver row of the rig-control page. The page owns three of these and
// updates them as the operator edits; the port slots and the dialects read them live, so an edit
// takes effect on the next frame.

#include <string>

namespace tavro {

// Kind numbers are the rows of the kind table (rig_kinds.h); these name them in code.
enum RigKind : int {
  kKindNone = -1,  // nothing selected: the dialects decode and send nothing
  kKindIcom = 0,
  kKindYaesu1 = 1,  // "YAESU1(817)"
  kKindYaesu2 = 2,  // "YAESU2(1000MKV)"
  kKindYaesu3 = 3,  // "YAESU3(FTDX5K)"
  kKindKenwood = 4,  // "KENWOOD": Kenwood and Elecraft ASCII CAT
  kKindHamlib = 5,   // "Hamlib": a Hamlib network server
};

// How an ICOM rig carries its data modes (USB-D and the like): a flag beside the mode, set and
// asked with 1A 06 (the IC-7300 family) or with the mode itself in command 26; or not at all.
// The numbers are the settings' DataMode values.
enum IcomDataMode : int {
  kIcomDataNone = 0,
  kIcomData1A06 = 1,
  kIcomData26 = 2,
};
inline constexpr int kIcomDataModeCount = 3;

// How often a Hamlib read rig is asked for its frequency and mode: rigctld asks the radio for
// every request, so asking on every 5 ms tick would only queue up requests behind the radio.
inline constexpr int kDefaultNetPollMs = 100;

inline constexpr int kRigCount = 3;    // port slots 0..2 carry Rig 1..3
inline constexpr int kSlotCount = 4;   // slot 3 is the external port, which never opens

struct RigRow {
  bool use = false;        // "使用する": the port slot is open
  bool read = false;       // "読取": this rig is the one being read
  int kind = kKindIcom;    // selector index, -1 for no selection
  int com = 0;             // selector index 0..49 for COM1..COM50, -1 for no selection
  int speed = 2;           // selector index 0..5 (4800..115200 bit/s), -1 for no selection
  std::string rigId = "6E";     // CI-V address of the rig, hexadecimal text as typed
  std::string pcId = "50";      // CI-V address this program uses, hexadecimal text as typed
  bool trxSend = true;     // "ﾄﾗﾝｼｰﾌﾞ送信": ICOM frames go out as the rig's own broadcasts
  bool dtrRts = true;      // "DTR/RTS ｵﾝ"
  bool offsetOn = false;   // "周波数ｵﾌｾｯﾄ"
  std::string offsetMHz = "0";  // decimal text as typed
  std::string digits = "9";     // "YAESU3 Hz桁数", decimal text as typed
  int dataMode = kIcomData1A06;  // ICOM rigs: how data modes are set and read (IcomDataMode)
  int netPollMs = kDefaultNetPollMs;  // a network rig's asking interval; no control, settings file only
};

}  // namespace tavro
