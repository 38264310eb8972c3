/*
 * Keeps a label on each of two pages in step with WindowNoticeLines: text, warning mark, tooltip
 * and the name a screen reader reads. The constructor makes the labels and registers two
 * listeners, one that shows a line and one that announces it. The listeners and the name callbacks
 * hold `this`, so the destructor unhooks them before it destroys the labels.
 */
#include "win32/notice_lines_labels.h"

#include <oleacc.h>

#include "resources/template102.h"
#include "resources/template103.h"
#include "win32/control_accessible.h"
#include "win32/control_text.h"
#include "win32/tooltips.h"

namespace tavro::win32 {
namespace {

HWND MakeLabel(HWND page, int id, const RECT& r) {
  // Made without WS_VISIBLE, so nothing shows until there is a line to tell. SS_NOTIFY lets the
  // label take the mouse, which would otherwise pass through to the page, and SS_NOPREFIX shows an
  // "&" as it is.
  HWND label = ::CreateWindowExW(0, L"Static", L"", WS_CHILD | SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX | SS_NOTIFY | SS_ENDELLIPSIS,
                                 r.left, r.top, r.right - r.left, r.bottom - r.top, page,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
  ::SendMessageW(label, WM_SETFONT, ::SendMessageW(page, WM_GETFONT, 0, 0), FALSE);
  // Above the group box, whose edge it sits on.
  ::SetWindowPos(label, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return label;
}

void RaiseAlert(HWND label) { ::NotifyWinEvent(EVENT_SYSTEM_ALERT, label, OBJID_CLIENT, CHILDID_SELF); }

}  // namespace

NoticeLinesLabels::NoticeLinesLabels(HWND rigPage, HWND panelPage, WindowNoticeLines& lines, Alerter alert)
    : m_rigPage(rigPage), m_panelPage(panelPage), m_lines(lines), m_alert(alert ? std::move(alert) : RaiseAlert) {
  m_hamlog = MakeLabel(rigPage, template102::kHamlogNoticeId, Place(NoticePlace::kHamlog));
  m_panel = MakeLabel(panelPage, template103::kRangeNoticeId, Place(NoticePlace::kPanel));
  m_rigTips = std::make_unique<Tooltips>(rigPage);
  m_panelTips = std::make_unique<Tooltips>(panelPage);
  // Read whole however much of it fits; the texts name HAMLOG or the panel themselves.
  m_names.push_back(std::make_unique<NamedControl>(
      m_hamlog, [this] { return m_hamlogText; }, std::function<std::string()>{}, ROLE_SYSTEM_ALERT));
  m_names.push_back(std::make_unique<NamedControl>(
      m_panel, [this] { return m_panelText; }, std::function<std::string()>{}, ROLE_SYSTEM_ALERT));
  // The announcement tests the label's own style bit, not IsWindowVisible, which also asks about
  // the parents. A shown line on a hidden page is therefore still announced.
  m_lines.SetListeners([this](NoticePlace where, const HealthLine& line) { Show(where, line); },
                       [this](NoticePlace where, const std::string&) {
                         // Handed the line that says it just before.
                         if (::GetWindowLongW(Label(where), GWL_STYLE) & WS_VISIBLE)
                           m_alert(Label(where));
                       });
}

NoticeLinesLabels::~NoticeLinesLabels() {
  // First of all, so that no notice can reach a label while it is being taken apart; the names go
  // next, while their windows still exist.
  m_lines.SetListeners({}, {});
  m_names.clear();
  m_rigTips->Update(m_hamlog, {});
  m_panelTips->Update(m_panel, {});
  ::DestroyWindow(m_hamlog);
  ::DestroyWindow(m_panel);
}

// Dialog units scale with the dialog's font, so each rectangle is converted against the page its
// label sits on.
RECT NoticeLinesLabels::Place(NoticePlace where) const {
  return where == NoticePlace::kHamlog ? DialogUnitsToPixels(m_rigPage, template102::kHamlogNoticeRectDu)
                                       : DialogUnitsToPixels(m_panelPage, template103::kRangeNoticeRectDu);
}

void NoticeLinesLabels::Show(NoticePlace where, const HealthLine& line) {
  // The text is stored before the label is touched, because the accessible name is read from it.
  // The repaint at the end covers a change of the warning mark alone.
  HWND label = Label(where);
  (where == NoticePlace::kHamlog ? m_hamlogText : m_panelText) = line.text;
  MarkWarning(label, line.warning);
  ShowEdgeLine(label, line.text, Place(where), false);
  // The whole line, however much of it fits.
  (where == NoticePlace::kHamlog ? *m_rigTips : *m_panelTips).Update(label, line.text);
  ::InvalidateRect(label, nullptr, TRUE);
}

}  // namespace tavro::win32
