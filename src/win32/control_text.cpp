/*
 * Reads and writes control text, check marks and enabled states, skipping writes that would change
 * nothing, and places and colours the text lines on a group's edge. The warning mark lives in a
 * window property: MarkWarning sets it and repaints, and WarningColours reads it when the dialog
 * is asked for colours.
 */
#include "win32/control_text.h"

#include <algorithm>

#include "platform/wide_text_win32.h"

namespace tavro::win32 {

std::string WindowTextUtf8(HWND window) {
  const int length = ::GetWindowTextLengthW(window);
  // One extra character for the terminator, which the resize below cuts off: "40m" has length 3, a
  // buffer of 4 and 3 copied. A failed read gives an empty string.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int got = ::GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return Narrow(text);
}

void SetTextIfDiffers(HWND window, const std::string& utf8) {
  if (window == nullptr || WindowTextUtf8(window) == utf8) return;
  ::SetWindowTextW(window, Widen(utf8).c_str());
}

// A three-state box in its indeterminate state reads as false.
bool IsChecked(HWND button) { return ::SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void SetCheckIfDiffers(HWND button, bool on) {
  if (button == nullptr || IsChecked(button) == on) return;
  ::SendMessageW(button, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

void SetEnabledIfDiffers(HWND window, bool on) {
  if (window == nullptr || (::IsWindowEnabled(window) != FALSE) == on) return;
  ::EnableWindow(window, on ? TRUE : FALSE);
}

void ShowEdgeLine(HWND label, const std::string& utf8, const RECT& place, bool right) {
  if (label == nullptr) return;
  SetTextIfDiffers(label, utf8);
  const std::wstring wide = Widen(utf8);
  SIZE extent{};
  HDC dc = ::GetDC(label);
  // Measures with the label's own font, since a fresh DC carries the system default and would give
  // another width.
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(label, WM_GETFONT, 0, 0)));
  ::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &extent);
  ::SelectObject(dc, old);
  ::ReleaseDC(label, dc);
  // Two pixels each side, as a group's own caption keeps from its frame line.
  constexpr LONG kPad = 2;
  const LONG room = place.right - place.left;
  // In a place from 10 to 210, text 60 pixels wide gets width 64 and starts at 146 when `right`,
  // else at 10. Text of 250 is held to 200 and starts at 10 either way.
  const LONG width = std::min(room, extent.cx + 2 * kPad);
  const LONG left = right ? place.right - width : place.left;
  ::SetWindowPos(label, nullptr, left, place.top, width, place.bottom - place.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | (utf8.empty() ? SWP_HIDEWINDOW : SWP_SHOWWINDOW));
  ::InvalidateRect(label, nullptr, TRUE);
}

namespace {
constexpr const wchar_t* kWarningProperty = L"TavroWarning";
}  // namespace

void MarkWarning(HWND control, bool warning) {
  // The value just has to be non-null, as WarningColours tests for presence.
  if (warning) ::SetPropW(control, kWarningProperty, reinterpret_cast<HANDLE>(1));
  else ::RemovePropW(control, kWarningProperty);
  ::InvalidateRect(control, nullptr, TRUE);
}

INT_PTR WarningColours(HDC dc, HWND control) {
  if (::GetPropW(control, kWarningProperty) == nullptr) return 0;
  ::SetTextColor(dc, RGB(0xB0, 0, 0));
  ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
  // A system colour brush belongs to the system, so nobody deletes it.
  return reinterpret_cast<INT_PTR>(::GetSysColorBrush(COLOR_BTNFACE));
}

RECT DialogUnitsToPixels(HWND dialog, const DialogRect& du) {
  // Edges are converted instead of sizes: x 7 with width 50 maps 7 and 57, so a neighbour starting
  // at 57 meets it without a gap.
  RECT r{du.x, du.y, du.x + du.width, du.y + du.height};
  ::MapDialogRect(dialog, &r);
  return r;
}

HWND CreatePageDialog(HWND parent, const std::vector<std::uint8_t>& bytes, DLGPROC proc, LPARAM param) {
  // The template must start on a DWORD; a vector's storage does.
  return ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr),
                                      reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), parent, proc, param);
}

}  // namespace tavro::win32
