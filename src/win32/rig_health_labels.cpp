/*
 * Creates the port status lines and the announcement line on the rig page and keeps them current.
 * Port notices go from PortHealth to RigHealthLines, whose listeners call back into ShowLine for
 * one rig's line and Announce for the shared one. A one-second timer also refreshes the lines,
 * since their wording depends on the time passed. The texts last shown are kept as members because
 * the accessibility callbacks read them on demand.
 */
#include "win32/rig_health_labels.h"

#include <oleacc.h>

#include <chrono>
#include <string>

#include "resources/operator_texts.h"
#include "resources/template102.h"
#include "riglink/port_health.h"
#include "riglink/rig_page.h"
#include "win32/control_accessible.h"
#include "win32/control_text.h"
#include "win32/event_loop.h"
#include "win32/tooltips.h"

namespace tavro::win32 {
namespace {

namespace t102 = template102;

// A negative rig leaves the rectangle unshifted, which is how the announcement, belonging to no
// row, is placed.
RECT Place(HWND page, DialogRect du, int rig) {
  if (rig >= 0) du.y += t102::kRowShiftDu[static_cast<std::size_t>(rig)];
  return DialogUnitsToPixels(page, du);
}

// The label starts hidden, having no WS_VISIBLE. SS_NOTIFY lets it receive the mouse, which a
// plain static passes through to its parent.
HWND MakeStatic(HWND page, int id, const RECT& r, DWORD style) {
  HWND label = ::CreateWindowExW(0, L"Static", L"", WS_CHILD | SS_NOPREFIX | SS_NOTIFY | SS_CENTERIMAGE | style, r.left,
                                 r.top, r.right - r.left, r.bottom - r.top, page,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
  ::SendMessageW(label, WM_SETFONT, ::SendMessageW(page, WM_GETFONT, 0, 0), FALSE);
  return label;
}

}  // namespace

RigHealthLabels::RigHealthLabels(HWND page, CForm1Dlg& logic, EventLoop& loop, Tooltips& tips)
    : m_page(page), m_logic(logic), m_loop(loop), m_tips(tips) {
  for (std::size_t rig = 0; rig < m_labels.size(); ++rig) {
    const int r = static_cast<int>(rig);
    HWND label = MakeStatic(page, t102::kRigHealthIds[rig], Place(page, t102::kRigHealthRectDu, r),
                            WS_TABSTOP | SS_CENTER | SS_ENDELLIPSIS);
    // Just above the row's group box: painted over its frame, and in the Tab walk (which follows
    // this order) right before the row's controls.
    HWND group = ::GetDlgItem(page, t102::kRigRowIds[rig].group);
    // SetWindowPos inserts a window after the one it is given, so the group's predecessor is
    // needed to land directly ahead of the group. Without a predecessor the label goes to the top.
    HWND before = group ? ::GetWindow(group, GW_HWNDPREV) : nullptr;
    ::SetWindowPos(label, before ? before : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    m_labels[rig] = label;
    const std::string name = Format(OperatorText::kPortLineName, {RowName(r)});
    m_names.push_back(std::make_unique<NamedControl>(
        label, [name] { return name; }, [this, rig] { return m_lineTexts[rig]; }, ROLE_SYSTEM_STATICTEXT));
  }
  m_announcement = MakeStatic(page, t102::kPortAnnouncementId, Place(page, t102::kPortAnnouncementRectDu, -1), SS_LEFT);
  MarkWarning(m_announcement, true);
  m_names.push_back(std::make_unique<NamedControl>(
      m_announcement, [this] { return m_announced; }, std::function<std::string()>{}, ROLE_SYSTEM_ALERT));
  if (PortHealth* health = m_logic.Health()) {
    m_lines = std::make_unique<RigHealthLines>(*health, health->Clock());
    m_lines->SetListeners([this](int rig, const HealthLine& line) { ShowLine(rig, line); },
                          [this](int, const std::string& text) { Announce(text); });
    // Set after m_lines exists, because the listener uses it unchecked.
    health->SetNoticeListener([this](const PortNotice& notice) { m_lines->OnNotice(notice); });
  }
  // "3秒前に受信" moves on by itself.
  m_timer = m_loop.AddTimer(std::chrono::seconds(1), [this] { Refresh(); });
  Refresh();
}

RigHealthLabels::~RigHealthLabels() {
  // The timer and the notice listener both capture this object, so they are detached before
  // anything they reach is torn down.
  m_loop.RemoveTimer(m_timer);
  if (PortHealth* health = m_logic.Health()) health->SetNoticeListener({});
  // The accessible names go while the windows they are attached to still exist.
  m_names.clear();
  for (HWND label : m_labels) {
    m_tips.Update(label, {});
    ::DestroyWindow(label);
  }
  ::DestroyWindow(m_announcement);
}

void RigHealthLabels::Refresh() {
  // Without port health there are no lines, and the timer's tick does nothing.
  if (m_lines) m_lines->Refresh();
}

void RigHealthLabels::ShowLine(int rig, const HealthLine& line) {
  const auto r = static_cast<std::size_t>(rig);
  HWND label = m_labels[r];
  // Stored before the change event below, since a screen reader answering it reads the description
  // from here.
  m_lineTexts[r] = line.text;
  MarkWarning(label, line.warning);
  ShowEdgeLine(label, line.text, Place(m_page, t102::kRigHealthRectDu, rig), true);
  // The whole line, however much of it fits.
  m_tips.Update(label, line.text);
  // Called on changes only, so a reader hears of none that did not happen.
  ::NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, label, OBJID_CLIENT, CHILDID_SELF);
}

void RigHealthLabels::Announce(const std::string& text) {
  m_announced = text;
  // An empty text withdraws the announcement without raising an alert.
  if (text.empty()) {
    ::ShowWindow(m_announcement, SW_HIDE);
    return;
  }
  SetTextIfDiffers(m_announcement, text);
  ::ShowWindow(m_announcement, SW_SHOWNA);
  ::NotifyWinEvent(EVENT_SYSTEM_ALERT, m_announcement, OBJID_CLIENT, CHILDID_SELF);
}

}  // namespace tavro::win32
