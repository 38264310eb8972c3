#include "win32/page_text_fit.h"

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "resources/caption_fit.h"

namespace tavro::win32 {
namespace {

std::wstring ClassOf(HWND w) {
  wchar_t name[64] = {};
  ::GetClassNameW(w, name, 64);
  return name;
}

// The widest line of `text` in the control's own font.
int TextWidth(HWND control, const std::wstring& text) {
  HDC dc = ::GetDC(control);
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)));
  int widest = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(L'\n', start), text.size());
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.data() + start, static_cast<int>(end - start), &size);
    widest = std::max(widest, static_cast<int>(size.cx));
    start = end + 1;
  }
  ::SelectObject(dc, old);
  ::ReleaseDC(control, dc);
  return widest;
}

std::wstring Text(HWND w) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(w)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(w, text.data(), static_cast<int>(text.size()))));
  return text;
}

// How many pixels `control` lacks to show its caption, or its longest item, whole.
int MissingWidth(HWND control, int width) {
  const std::wstring cls = ClassOf(control);
  const DWORD style = static_cast<DWORD>(::GetWindowLongW(control, GWL_STYLE));
  if (cls == L"Button") {
    const DWORD type = style & BS_TYPEMASK;
    const bool checkBox = type == BS_AUTOCHECKBOX || type == BS_CHECKBOX;
    if (!checkBox || (style & BS_PUSHLIKE)) return 0;
    // The box, and the gap Windows leaves between it and the text.
    return ::GetSystemMetrics(SM_CXMENUCHECK) + 4 + TextWidth(control, Text(control)) - width;
  }
  if (cls == L"Static") {
    const DWORD type = style & SS_TYPEMASK;
    if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT) return 0;
    return TextWidth(control, Text(control)) - width;
  }
  if (cls == L"ComboBox") {
    int widest = 0;
    const int count = static_cast<int>(::SendMessageW(control, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      std::wstring item(static_cast<std::size_t>(::SendMessageW(control, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
      item.resize(static_cast<std::size_t>(::SendMessageW(control, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()))));
      widest = std::max(widest, TextWidth(control, item));
    }
    // The button, the frame and the item's inset on each side.
    return widest + ::GetSystemMetrics(SM_CXVSCROLL) + 8 - width;
  }
  return 0;
}

// The narrower fonts made for a page's captions live as long as the page: they go when its
// window is destroyed, after its controls.
constexpr UINT_PTR kFontKeeper = 0x54465446;  // the subclass's id on the page
constexpr const wchar_t* kFontsProperty = L"TavroFittedFonts";

LRESULT CALLBACK KeepFonts(HWND w, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR data) {
  if (message == WM_NCDESTROY) {
    auto* fonts = reinterpret_cast<std::vector<HFONT>*>(data);
    for (HFONT font : *fonts) ::DeleteObject(font);
    delete fonts;
    ::RemovePropW(w, kFontsProperty);
    ::RemoveWindowSubclass(w, &KeepFonts, id);
  }
  return ::DefSubclassProc(w, message, wParam, lParam);
}

std::vector<HFONT>& FontsOf(HWND page) {
  if (HANDLE held = ::GetPropW(page, kFontsProperty)) return *static_cast<std::vector<HFONT>*>(held);
  auto* fonts = new std::vector<HFONT>();
  ::SetPropW(page, kFontsProperty, fonts);
  ::SetWindowSubclass(page, &KeepFonts, kFontKeeper, reinterpret_cast<DWORD_PTR>(fonts));
  return *fonts;
}

// Where a caption still lacks room after taking what its row leaves free (a label right before
// the edit it names, as "ICOM RIG"), its font is drawn narrower, down to half its width, until it
// fits: the whole caption, a little condensed, rather than its end cut off.
void Condense(HWND page, HWND control) {
  const int missing = MissingWidth(control, [control] {
    RECT r;
    ::GetWindowRect(control, &r);
    return static_cast<int>(r.right - r.left);
  }());
  if (missing <= 0) return;
  const HFONT base = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
  LOGFONTW font{};
  if (base == nullptr || ::GetObjectW(base, sizeof(font), &font) == 0) return;
  HDC dc = ::GetDC(control);
  HGDIOBJ old = ::SelectObject(dc, base);
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  ::SelectObject(dc, old);
  ::ReleaseDC(control, dc);
  if (metrics.tmAveCharWidth <= 1) return;
  RECT r;
  ::GetWindowRect(control, &r);
  const int width = r.right - r.left;
  for (int stretch = 95; stretch >= 50; stretch -= 5) {
    font.lfWidth = std::max(1L, static_cast<LONG>(metrics.tmAveCharWidth) * stretch / 100);
    HFONT narrower = ::CreateFontIndirectW(&font);
    if (narrower == nullptr) return;
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(narrower), FALSE);
    if (MissingWidth(control, width) <= 0 || stretch == 50) {
      FontsOf(page).push_back(narrower);
      ::InvalidateRect(control, nullptr, TRUE);
      return;
    }
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(base), FALSE);
    ::DeleteObject(narrower);
  }
}

}  // namespace

void FitTexts(HWND page) {
  std::vector<HWND> shown;
  std::vector<FitControl> controls;
  for (HWND c = ::GetWindow(page, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    if (!(::GetWindowLongW(c, GWL_STYLE) & WS_VISIBLE)) continue;
    RECT r;
    ::GetWindowRect(c, &r);
    ::MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
    const int width = r.right - r.left;
    // A drop-down list's window is as tall as its open list; its row is the closed box.
    const int height = ClassOf(c) == L"ComboBox"
                           ? static_cast<int>(::SendMessageW(c, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0)) + 6
                           : r.bottom - r.top;
    const bool group = ClassOf(c) == L"Button" &&
                       (static_cast<DWORD>(::GetWindowLongW(c, GWL_STYLE)) & BS_TYPEMASK) == BS_GROUPBOX;
    shown.push_back(c);
    controls.push_back({PixelRect{r.left, r.top, width, height}, group, group ? 0 : MissingWidth(c, width)});
  }
  RECT client;
  ::GetClientRect(page, &client);
  const std::vector<int> widths = FittedWidths(controls, client.right);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (controls[i].missingWidth <= 0) continue;
    if (widths[i] != controls[i].rect.width) {
      RECT r;
      ::GetWindowRect(shown[i], &r);
      ::SetWindowPos(shown[i], nullptr, 0, 0, widths[i], r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // A list's items are not condensed: its open list shows them whole.
    if (ClassOf(shown[i]) != L"ComboBox") Condense(page, shown[i]);
  }
}

}  // namespace tavro::win32
