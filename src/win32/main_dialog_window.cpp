#include "win32/main_dialog_window.h"
#include "resources/template_texts.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>

#include "platform/profile.h"
#include "platform/wide_text_win32.h"
#include "resources/dialog_pages.h"
#include "resources/main_dialog.h"
#include "tavro_version.h"
#include "win32/control_text.h"
#include "win32/tooltips.h"

namespace tavro::win32 {
namespace {

namespace md = main_dialog;

std::string LinkCaption() {
  return "TAVRO v" + std::string(kVersion) + std::string(TemplateText(md::kCreditLineAfterVersion));
}

constexpr int kPanelPageIndex = 1;
// The colour links have on a dialog's face, whatever the theme makes of COLOR_HOTLIGHT.
constexpr COLORREF kLinkColour = RGB(0, 0, 0xCC);

}  // namespace

MainDialogWindow::MainDialogWindow(IProfile& profile, std::string documentation, Callbacks callbacks)
    : m_profile(profile), m_documentation(std::move(documentation)), m_callbacks(std::move(callbacks)) {
  PageTemplate tmpl = MainDialogTemplate(LinkCaption());
  // The tab strip runs along the bottom, as on the other system.
  tmpl.items[0].style |= TCS_BOTTOM;
  MakeDialog(nullptr, tmpl.Bytes());
}

MainDialogWindow::~MainDialogWindow() {
  OnDestroy();
  m_tips.reset();
  DestroyDialog();
  if (m_linkFont) ::DeleteObject(m_linkFont);
}

void MainDialogWindow::OnInit() {
  m_tabs = ::GetDlgItem(m_hwnd, md::kTabControlId);
  m_link = ::GetDlgItem(m_hwnd, md::kLinkControlId);
  for (const std::string_view label : {TemplateText(md::kRigTabLabel), TemplateText(md::kPanelTabLabel)}) {
    std::wstring text = Widen(label);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text.data();
    const int index = static_cast<int>(::SendMessageW(m_tabs, TCM_GETITEMCOUNT, 0, 0));
    ::SendMessageW(m_tabs, TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  }
  LOGFONTW font{};
  ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(m_hwnd, WM_GETFONT, 0, 0)), sizeof(font), &font);
  font.lfUnderline = TRUE;
  m_linkFont = ::CreateFontIndirectW(&font);
  ::SendMessageW(m_link, WM_SETFONT, reinterpret_cast<WPARAM>(m_linkFont), FALSE);
  m_tips = std::make_unique<Tooltips>(m_hwnd);
  m_tips->Add(m_link, TemplateText(md::kLinkToolTip));
}

void MainDialogWindow::SetPages(HWND rigPage, HWND remotePanel) {
  m_pages[0] = rigPage;
  m_pages[1] = remotePanel;
  // The template's size, grown where the pages need more: their fonts may be substitutes larger
  // than the ones the template was drawn for, and a page cut off at the bottom would hide controls.
  const RECT templ = DialogUnitsToPixels(m_hwnd, md::kClient);
  const SIZE pages = ClientSizeForPages();
  const LONG width = std::max(templ.right - templ.left, pages.cx);
  const LONG height = std::max(templ.bottom - templ.top, pages.cy);
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  m_created = WindowPlacement{static_cast<int>(work.left + (work.right - work.left - width) / 2),
                              static_cast<int>(work.top + (work.bottom - work.top - height) / 2),
                              static_cast<int>(width), static_cast<int>(height)};
  RestorePlacement();
  ::SendMessageW(m_tabs, TCM_SETCURSEL, kPanelPageIndex, 0);
  ShowPage(kPanelPageIndex);
  Layout();
  // The link shares the bottom edge with the tab strip and stays above it.
  ::SetWindowPos(m_link, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ::ShowWindow(m_hwnd, SW_SHOW);
}

SIZE MainDialogWindow::ClientSizeForPages() const {
  RECT need{0, 0, 0, 0};
  for (HWND page : m_pages) {
    if (page == nullptr) continue;
    RECT r;
    ::GetWindowRect(page, &r);
    need.right = std::max(need.right, r.right - r.left);
    need.bottom = std::max(need.bottom, r.bottom - r.top);
  }
  // The tab control's whole rectangle around a display area of that size.
  ::SendMessageW(m_tabs, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&need));
  return SIZE{need.right - need.left, need.bottom - need.top};
}

RECT MainDialogWindow::FrameAround(RECT client) const {
  ::AdjustWindowRectEx(&client, static_cast<DWORD>(::GetWindowLongPtrW(m_hwnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(::GetWindowLongPtrW(m_hwnd, GWL_EXSTYLE)));
  return client;
}

void MainDialogWindow::RestorePlacement() {
  // The keys hold the window's normal rectangle, frame included, as the system's placement gives
  // it: a file written by the program on any system, or by its forerunner, places the window alike.
  const RECT created = FrameAround(RECT{m_created.left, m_created.top, m_created.left + m_created.width,
                                        m_created.top + m_created.height});
  const WindowPlacement p = WindowPlacementSettings::Load(
      m_profile, WindowPlacement{static_cast<int>(created.left), static_cast<int>(created.top),
                                 static_cast<int>(created.right - created.left),
                                 static_cast<int>(created.bottom - created.top)});
  WINDOWPLACEMENT wp{};
  wp.length = sizeof(wp);
  ::GetWindowPlacement(m_hwnd, &wp);
  wp.flags = 0;
  // Not shown yet: SetPages shows it once it is laid out.
  wp.showCmd = SW_HIDE;
  wp.rcNormalPosition = RECT{p.left, p.top, p.left + p.width, p.top + p.height};
  ::SetWindowPlacement(m_hwnd, &wp);
}

WindowPlacement MainDialogWindow::CurrentPlacement() const {
  // The normal rectangle, also while the window is minimized.
  WINDOWPLACEMENT wp{};
  wp.length = sizeof(wp);
  ::GetWindowPlacement(m_hwnd, &wp);
  const RECT& n = wp.rcNormalPosition;
  return WindowPlacement{static_cast<int>(n.left), static_cast<int>(n.top), static_cast<int>(n.right - n.left),
                         static_cast<int>(n.bottom - n.top)};
}

void MainDialogWindow::Layout() {
  RECT client;
  ::GetClientRect(m_hwnd, &client);
  ::MoveWindow(m_tabs, 0, 0, client.right, client.bottom, TRUE);
  RECT display = client;
  ::SendMessageW(m_tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  // The pages fill the tab's display area, however large the saved placement made the window.
  for (HWND page : m_pages) {
    if (page == nullptr) continue;
    ::SetWindowPos(page, HWND_TOP, display.left, display.top, display.right - display.left,
                   display.bottom - display.top, SWP_NOACTIVATE);
  }
  RECT link;
  ::GetWindowRect(m_link, &link);
  ::MapWindowPoints(nullptr, m_hwnd, reinterpret_cast<POINT*>(&link), 2);
  const LONG height = link.bottom - link.top;
  ::MoveWindow(m_link, link.left, client.bottom - height, link.right - link.left, height, TRUE);
}

void MainDialogWindow::ShowPage(int index) {
  for (int i = 0; i < 2; ++i)
    if (m_pages[i]) ::ShowWindow(m_pages[i], i == index ? SW_SHOW : SW_HIDE);
}

INT_PTR MainDialogWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->hwndFrom == m_tabs && header->code == TCN_SELCHANGE)
        ShowPage(static_cast<int>(::SendMessageW(m_tabs, TCM_GETCURSEL, 0, 0)));
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          // Enter never closes the bridge; on the panel it applies the step edits.
          if (::IsWindowVisible(m_pages[kPanelPageIndex]) && m_callbacks.onEnter) m_callbacks.onEnter();
          return TRUE;
        case IDCANCEL:
          // Escape would end the whole bridge without a question and the rigs would stop following.
          if (::IsWindowVisible(m_pages[kPanelPageIndex]) && m_callbacks.onEscape) m_callbacks.onEscape();
          return TRUE;
        case md::kLinkControlId:
          if (HIWORD(wParam) == STN_DBLCLK && !m_documentation.empty())
            ::ShellExecuteW(m_hwnd, L"open", Widen(m_documentation).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
          return TRUE;
        default:
          return FALSE;
      }
    case WM_CTLCOLORSTATIC:
      if (reinterpret_cast<HWND>(lParam) == m_link) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        ::SetTextColor(dc, kLinkColour);
        ::SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<INT_PTR>(::GetSysColorBrush(COLOR_BTNFACE));
      }
      return FALSE;
    case WM_SETCURSOR:
      if (reinterpret_cast<HWND>(wParam) == m_link) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        ::SetWindowLongPtrW(m_hwnd, DWLP_MSGRESULT, TRUE);
        return TRUE;
      }
      return FALSE;
    case WM_SIZE:
      if (wParam != SIZE_MINIMIZED && m_tabs != nullptr && m_pages[0] != nullptr) Layout();
      return FALSE;
    case WM_DPICHANGED: {
      // Moved onto a monitor of another scale: take the size the system proposes for it there, so
      // the dialog units keep their proportions and the placement saved is the one shown.
      const RECT* proposed = reinterpret_cast<const RECT*>(lParam);
      ::SetWindowPos(m_hwnd, nullptr, proposed->left, proposed->top, proposed->right - proposed->left,
                     proposed->bottom - proposed->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return TRUE;
    }
    case WM_CLOSE:
      if (m_callbacks.onClose) m_callbacks.onClose();
      return TRUE;
    default:
      return FALSE;
  }
}

void MainDialogWindow::SetTitle(const std::string& utf8) { ::SetWindowTextW(m_hwnd, Widen(utf8).c_str()); }

void MainDialogWindow::SetIcons(HICON big, HICON small) {
  if (big) ::SendMessageW(m_hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  if (small) ::SendMessageW(m_hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

void MainDialogWindow::OnDestroy() {
  if (m_destroyed || m_hwnd == nullptr) return;
  m_destroyed = true;
  WindowPlacementSettings::Save(m_profile, CurrentPlacement());
}

}  // namespace tavro::win32
