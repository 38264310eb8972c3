/*
 * Translates between the link's mode names and Hamlib's through two tables, each searched from the
 * top for an exact match. Reporting settles the sideband by frequency first and then looks up the
 * Hamlib name; a client's request goes through a table of its own, which also supplies the
 * capability bits. The two directions are not inverses: FT8 is reported as PKTUSB, while a request
 * for PKTUSB gives PKT-U.
 */
#include "protocols/rigctl_modes.h"

#include <array>

#include "protocols/mode_table.h"

namespace tavro::rigctl {

namespace {

// Hamlib's mode bit numbers (rmode_t).
enum HamlibBit : int {
  kAm = 0,
  kCw = 1,
  kUsb = 2,
  kLsb = 3,
  kRtty = 4,
  kFm = 5,
  kWfm = 6,
  kCwr = 7,
  kRttyr = 8,
  kAms = 9,
  kPktLsb = 10,
  kPktUsb = 11,
  kPktFm = 12,
  kFmn = 21,
  kAmn = 29,
  kPsk = 30,
  kPskr = 31,
  // Lies above bit 31, so a mask that includes this mode needs 64 bits.
  kC4fm = 33,
};

struct HamlibMode {
  std::string_view name;  // as Hamlib prints it
  int bit;
};

constexpr HamlibMode kLsb_{"LSB", kLsb}, kUsb_{"USB", kUsb}, kCw_{"CW", kCw}, kCwr_{"CWR", kCwr},
    kAm_{"AM", kAm}, kAms_{"AMS", kAms}, kAmn_{"AMN", kAmn}, kFm_{"FM", kFm}, kFmn_{"FMN", kFmn},
    kWfm_{"WFM", kWfm}, kRtty_{"RTTY", kRtty}, kRttyr_{"RTTYR", kRttyr}, kPsk_{"PSK", kPsk},
    kPskr_{"PSKR", kPskr}, kPktUsb_{"PKTUSB", kPktUsb}, kPktLsb_{"PKTLSB", kPktLsb},
    kPktFm_{"PKTFM", kPktFm}, kC4fm_{"C4FM", kC4fm};

// How a link mode is reported. Names that several rigs use for different things ("PKT") follow the
// one dialect that can send them.
struct ReportRow {
  std::string_view linkMode;
  HamlibMode hamlib;
};
// Many link names may share one Hamlib name, but a link name belongs here once, because the search
// stops at its first match.
constexpr std::array kReport = {
    ReportRow{"LSB", kLsb_},     ReportRow{"USB", kUsb_},       ReportRow{"CW", kCw_},
    ReportRow{"CW-R", kCwr_},    ReportRow{"AM", kAm_},         ReportRow{"AM-S", kAms_},
    ReportRow{"AM-N", kAmn_},    ReportRow{"FM", kFm_},         ReportRow{"FM-N", kFmn_},
    ReportRow{"WFM", kWfm_},     ReportRow{"RTTY", kRtty_},     ReportRow{"RTTY-R", kRttyr_},
    ReportRow{"FSK", kRtty_},    ReportRow{"FSK-R", kRttyr_},   ReportRow{"PSK", kPsk_},
    ReportRow{"PSK-R", kPskr_},  ReportRow{"DIG", kPktUsb_},    ReportRow{"PKT", kPktFm_},
    ReportRow{"PKT-R", kPktFm_}, ReportRow{"PKT-L", kPktLsb_},  ReportRow{"PKT-U", kPktUsb_},
    ReportRow{"PKT-F", kPktFm_}, ReportRow{"PKT-FM", kPktFm_},  ReportRow{"C4FM", kC4fm_},
    ReportRow{"FT8", kPktUsb_},  ReportRow{"FT4", kPktUsb_},
    // Filter forms of the mode buttons report their mode.
    ReportRow{"LSB0", kLsb_},    ReportRow{"LSB1", kLsb_},      ReportRow{"LSB2", kLsb_},
    ReportRow{"USB0", kUsb_},    ReportRow{"USB1", kUsb_},      ReportRow{"USB2", kUsb_},
    ReportRow{"AM0", kAm_},      ReportRow{"AM1", kAm_},        ReportRow{"AM2", kAm_},
    ReportRow{"CW0", kCw_},      ReportRow{"CW1", kCw_},        ReportRow{"CW2", kCw_},
    ReportRow{"FM0", kFm_},      ReportRow{"FM1", kFm_},        ReportRow{"FM2", kFm_},
    ReportRow{"RTY0", kRtty_},   ReportRow{"RTY1", kRtty_},     ReportRow{"RTY2", kRtty_},
};

// Which link mode a client's mode asks for. Hamlib clients spell some modes two ways ("CWR" and
// "CW-R"; its NET rigctl client sends PKTFM as "FM-D").
struct RequestRow {
  std::string_view hamlibName;
  std::string_view linkMode;
  int bit;
};
// An alias repeats the link mode and bit of the main spelling. A row added here makes its name
// accepted and its bit advertised at once.
constexpr std::array kRequest = {
    RequestRow{"LSB", "LSB", kLsb},        RequestRow{"USB", "USB", kUsb},
    RequestRow{"CW", "CW", kCw},           RequestRow{"CWR", "CW-R", kCwr},
    RequestRow{"CW-R", "CW-R", kCwr},      RequestRow{"AM", "AM", kAm},
    RequestRow{"AMS", "AM-S", kAms},       RequestRow{"AMN", "AM-N", kAmn},
    RequestRow{"FM", "FM", kFm},           RequestRow{"FMN", "FM-N", kFmn},
    RequestRow{"WFM", "WFM", kWfm},        RequestRow{"RTTY", "RTTY", kRtty},
    RequestRow{"RTTYR", "RTTY-R", kRttyr}, RequestRow{"RTTY-R", "RTTY-R", kRttyr},
    RequestRow{"PSK", "PSK", kPsk},        RequestRow{"PSKR", "PSK-R", kPskr},
    RequestRow{"PKTUSB", "PKT-U", kPktUsb}, RequestRow{"USB-D", "PKT-U", kPktUsb},
    RequestRow{"PKTLSB", "PKT-L", kPktLsb}, RequestRow{"LSB-D", "PKT-L", kPktLsb},
    RequestRow{"PKTFM", "PKT-FM", kPktFm}, RequestRow{"FM-D", "PKT-FM", kPktFm},
    RequestRow{"C4FM", "C4FM", kC4fm},
};

}  // namespace

std::string_view HamlibModeFor(std::string_view linkMode, double freqMHz) {
  // The table has no SSB row, so the sideband must be settled before the search; otherwise SSB
  // would come back empty.
  const std::string_view resolved = ResolveSideband(linkMode, freqMHz);
  for (const ReportRow& row : kReport) {
    // The view points at a string literal in the table, so it stays valid after the caller's text
    // is gone.
    if (row.linkMode == resolved) return row.hamlib.name;
  }
  return {};
}

std::optional<std::string_view> LinkModeFor(std::string_view hamlibMode) {
  for (const RequestRow& row : kRequest) {
    // Compared as spelled: "USB-D" gives "PKT-U", but "usb-d" falls through to nothing.
    if (row.hamlibName == hamlibMode) return row.linkMode;
  }
  return std::nullopt;
}

std::uint64_t SettableModeBits() {
  std::uint64_t bits = 0;
  // The one is widened before the shift because C4FM's bit 33 would not fit an int. Aliases set
  // the same bit again, which changes nothing; the present rows give 0x2E0201FFF.
  for (const RequestRow& row : kRequest) bits |= std::uint64_t{1} << row.bit;
  return bits;
}

}  // namespace tavro::rigctl
