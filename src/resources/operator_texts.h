#pragma once
// Every text the window shows the operator beyond the dialog templates' captions and tooltips:
// port health, notices, the COM map menu, the open errors, the names and key descriptions given to
// screen readers. One keyed table per language, so both front ends say the same in the language
// the operator chose. Texts are UTF-8; the Japanese ones in the templates' caption style
// (half-width katakana where the captions use it). Placeholders {1}..{9} are filled in by Format, each where its table puts it.
//
// The lines of a run without a window (standard output and standard error) are not taken from
// here: scripts read them, and they stay as documented.

#include <initializer_list>
#include <string>
#include <string_view>

#include "resources/language.h"

namespace tavro {

enum class OperatorText {
  // How a rig's port stands, in the line of its row.
  kPortOpen,          // open
  kPortClosed,        // closed (the rig is not in use)
  kPortLost,          // the device went away; tried again about once a second
  kPortBack,          // a lost port is open again (shown for a while)
  kHeardSeconds,      // {1}: seconds since the rig last sent anything
  kHeardMinutes,      // {1}: minutes
  kHeardHours,        // {1}: hours
  kNothingHeard,      // open, nothing received yet
  kHealthWithDetail,  // {1}: state, {2}: when heard
  kLostWithReason,    // {1}: the lost state, {2}: why (first, so a cut line still says it)
  kLostReason,        // {1}: device, {2}: the system's reason
  kNoDevice,          // a lost port with no device behind its COM name
  // Said once to a screen reader when a rig's port is lost or back.
  kLostAnnouncement,  // {1}: rig ("Rig 2"), {2}: COM name, {3}: why
  kBackAnnouncement,  // {1}: rig, {2}: COM name
  kSilentAnnouncement,       // {1}: rig, {2}: COM name; open, but the read rig does not answer
  kAnswersAgainAnnouncement, // {1}: rig, {2}: COM name
  // The name a screen reader reads for a rig row's port line.
  kPortLineName,      // {1}: rig
  // A change a rig could not be sent (the row's notice line).
  kNoticeTooManyDigits,  // {1}: MHz, {2}: digit count
  kNoticeOutOfRange,     // {1}: MHz, {2}: kind
  kNoticeNegative,       // {1}: MHz
  kNoticeUnknownMode,    // {1}: kind, {2}: mode
  kNoticeNearMode,       // {1}: kind, {2}: mode asked, {3}: the near form sent
  kNoticeNoDataModes,    // {1}: kind, {2}: data mode asked, {3}: the base mode sent
  kNoticeBadDigitCount,  // {1}: the row's digit count, {2}: kind, {3}: the most it can send
  kNoticeReplyDigits,    // {1}: the digits the rig's replies carry, {2}: the row's digit count
  kNoticeJoin,           // between two notices of one row
  // The COM selector's menu.
  kMapComTo,          // {1}: COM name
  kNoSerialDevices,
  kRemoveComEntry,    // {1}: COM name
  kLocalRigctld,      // {1}: the entry ("tcp:127.0.0.1:4532")
  kLocalGqrx,         // {1}: the entry
  kStartedRigctld,    // {1}: the entry, {2}: Hamlib model number
  kRigctldForRadio,   // {1}: the radio's device
  // The rig-control page's own menu.
  kCatPortHeading,    // {1}: 1 or 2
  kCatPortAt,         // {1}: the heading, {2}: where the port is (link or COM name)
  kCatPortSpeed,
  kCatPortCom,
  kLanguageMenu,      // opens the choices; says they take effect at the next start
  kLanguageName,      // the language's own name, as its choice is written
  // A rig's data-mode menu.
  kDataModeTitle,     // {1}: 1..3
  kDataModeNone,
  kDataMode1A06,
  kDataMode26,
  // The mode buttons' swap menu: behind the clicked button's name.
  kSelectedMark,
  // A HAMLOG folder dropped or typed without the program in it.
  kHamlogMissing,     // {1}: the program's file name
  // A port that cannot be opened or set up: first line of the message box.
  kOpenError,         // {1}: device name ("COM3")
  kSetupError1,       // {1}: device name; the line's first setting step failed
  kSetupError2,       // time-outs
  kSetupError4,       // reading the line settings
  kSetupError5,       // writing the line settings
  kNoPortSelected,
  kHeldElsewhere,     // {1}: the system's reason; another program holds the port
  // The network rig-control server cannot listen.
  kRigctlCannotListen,  // {1}: address:port, {2}: the system's reason
  kRigctlBadPort,       // {1}: the Port value as written
  kRigctlNoPassword,    // {1}: address:port
  // How a rig's port stands beyond open/lost, in the line of its row.
  kNotAnswering,      // {1}: the open line; the read rig has not answered for a while
  kHeldByOther,       // {1}: the lost line; another program holds the device
  kOtherDeviceAt,     // {1}: the lost line; another device is at the port's path
  // The keys a control takes, as its accessible description tells them.
  kDialKeys,
  kMemoryKeys,
  kModeButtonKeys,
  kComSelectorKeys,
  // HAMLOG's pace, on the HAMLOG group's line; the first is also what a screen reader is told.
  kHamlogSlow,        // HAMLOG answers slowly: read and written as often as it can take
  kHamlogWell,        // said once to a screen reader when it answers promptly again
  // The remote panel's line below the frequency display.
  kPanelBeyond,       // {1}: MHz the link brought, {2}: the panel's most MHz, {3}: what it shows
  kCount
};

// `key`'s text in `language`; every key has one in every language.
std::string_view TextFor(Language language, OperatorText key);
// `key`'s text in the run's language (OperatorLanguage()).
std::string_view OperatorTextFor(OperatorText key);
inline std::string_view JapaneseText(OperatorText key) { return TextFor(Language::Japanese, key); }

// `key`'s text with {1}.. replaced by `args` in order; a placeholder without an argument stays.
std::string Format(Language language, OperatorText key, std::initializer_list<std::string_view> args = {});
// The same in the run's language.
std::string Format(OperatorText key, std::initializer_list<std::string_view> args = {});

// The row's name as the window writes it in these texts: "Rig 1".."Rig 3" (0..2), "HAMLOG" (3).
std::string RowName(int row);

}  // namespace tavro
