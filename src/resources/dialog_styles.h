#pragma once
// The Windows window and control style bits that the in-memory dialog templates use. They are
// the values of the Windows headers, kept here so the template builder stays portable and can be
// checked on any system.

#include <cstdint>

namespace tavro::win_style {

inline constexpr std::uint32_t kChild = 0x40000000;       // WS_CHILD
inline constexpr std::uint32_t kVisible = 0x10000000;     // WS_VISIBLE
inline constexpr std::uint32_t kDisabled = 0x08000000;    // WS_DISABLED
inline constexpr std::uint32_t kClipSiblings = 0x04000000;  // WS_CLIPSIBLINGS
inline constexpr std::uint32_t kBorder = 0x00800000;      // WS_BORDER
inline constexpr std::uint32_t kVScroll = 0x00200000;     // WS_VSCROLL
inline constexpr std::uint32_t kGroup = 0x00020000;       // WS_GROUP
inline constexpr std::uint32_t kTabStop = 0x00010000;     // WS_TABSTOP

inline constexpr std::uint32_t kDsSetFont = 0x0040;   // DS_SETFONT
inline constexpr std::uint32_t kDsControl = 0x0400;   // DS_CONTROL: a page inside another dialog
inline constexpr std::uint32_t kDs3dLook = 0x0004;    // DS_3DLOOK

inline constexpr std::uint32_t kExClientEdge = 0x00000200;  // WS_EX_CLIENTEDGE
inline constexpr std::uint32_t kExStaticEdge = 0x00020000;  // WS_EX_STATICEDGE
inline constexpr std::uint32_t kExControlParent = 0x00010000;  // WS_EX_CONTROLPARENT
inline constexpr std::uint32_t kExAcceptFiles = 0x00000010;    // WS_EX_ACCEPTFILES

inline constexpr std::uint32_t kBsPushButton = 0x0000;     // BS_PUSHBUTTON
inline constexpr std::uint32_t kBsAutoCheckBox = 0x0003;   // BS_AUTOCHECKBOX
inline constexpr std::uint32_t kBsGroupBox = 0x0007;       // BS_GROUPBOX
inline constexpr std::uint32_t kBsCenter = 0x0300;         // BS_CENTER
inline constexpr std::uint32_t kBsPushLike = 0x1000;       // BS_PUSHLIKE
inline constexpr std::uint32_t kBsMultiLine = 0x2000;      // BS_MULTILINE
inline constexpr std::uint32_t kBsNotify = 0x4000;         // BS_NOTIFY

inline constexpr std::uint32_t kEsAutoHScroll = 0x0080;    // ES_AUTOHSCROLL

inline constexpr std::uint32_t kCbsDropDownList = 0x0003;  // CBS_DROPDOWNLIST

inline constexpr std::uint32_t kSsLeft = 0x0000;           // SS_LEFT
inline constexpr std::uint32_t kSsCenter = 0x0001;         // SS_CENTER
inline constexpr std::uint32_t kSsBlackFrame = 0x0007;     // SS_BLACKFRAME
inline constexpr std::uint32_t kSsNotify = 0x0100;         // SS_NOTIFY
inline constexpr std::uint32_t kSsCenterImage = 0x0200;    // SS_CENTERIMAGE: one line, centred vertically
inline constexpr std::uint32_t kSsSunken = 0x1000;         // SS_SUNKEN

// Predefined window classes, named in a template by their atoms.
inline constexpr std::uint16_t kButtonAtom = 0x0080;
inline constexpr std::uint16_t kEditAtom = 0x0081;
inline constexpr std::uint16_t kStaticAtom = 0x0082;
inline constexpr std::uint16_t kComboBoxAtom = 0x0085;

}  // namespace tavro::win_style
