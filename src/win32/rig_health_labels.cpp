#include "win32/rig_health_labels.h"

#include <chrono>
#include <string>

#include "resources/template102.h"
#include "riglink/port_health.h"
#include "riglink/rig_page.h"
#include "win32/control_text.h"
#include "win32/event_loop.h"
#include "win32/tooltips.h"

namespace tavro::win32 {
namespace {

namespace t102 = template102;

}  // namespace

RigHealthLabels::RigHealthLabels(HWND page, CForm1Dlg& logic, EventLoop& loop, Tooltips& tips)
    : m_page(page), m_logic(logic), m_loop(loop), m_tips(tips) {
  const HFONT font = reinterpret_cast<HFONT>(::SendMessageW(page, WM_GETFONT, 0, 0));
  HDC dc = ::GetDC(page);
  HGDIOBJ old = ::SelectObject(dc, font);
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  ::SelectObject(dc, old);
  ::ReleaseDC(page, dc);
  const int height = metrics.tmHeight;
  for (std::size_t rig = 0; rig < m_labels.size(); ++rig) {
    // On the upper right of the row's frame, where the frame line leaves room beside its title.
    RECT frame{};
    ::GetWindowRect(::GetDlgItem(page, t102::kRigRowIds[rig].group), &frame);
    ::MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&frame), 2);
    const int width = frame.right - frame.left;
    m_labels[rig] = ::CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE | SS_RIGHT | SS_NOPREFIX | SS_NOTIFY,
                                      frame.left + width / 3, frame.top, width - width / 3 - height / 2, height, page,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(t102::kRigHealthIds[rig])),
                                      ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(m_labels[rig], WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    ::SetWindowPos(m_labels[rig], HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  if (PortHealth* health = m_logic.Health()) health->SetNoticeListener([this](const PortNotice&) { Refresh(); });
  // "Heard 3 s ago" moves on by itself.
  m_timer = m_loop.AddTimer(std::chrono::seconds(1), [this] { Refresh(); });
  Refresh();
}

RigHealthLabels::~RigHealthLabels() {
  m_loop.RemoveTimer(m_timer);
  if (PortHealth* health = m_logic.Health()) health->SetNoticeListener({});
  for (HWND label : m_labels) {
    m_tips.Update(label, {});
    ::DestroyWindow(label);
  }
}

void RigHealthLabels::Refresh() {
  const PortHealth* health = m_logic.Health();
  if (health == nullptr) return;
  for (std::size_t rig = 0; rig < m_labels.size(); ++rig) {
    const int r = static_cast<int>(rig);
    SetTextIfDiffers(m_labels[rig], health->Text(r));
    const bool lost = health->State(r) == PortState::Lost;
    const PortFault fault = health->Fault(r);
    m_tips.Update(m_labels[rig], lost ? fault.path + ": " + fault.reason : std::string());
  }
}

}  // namespace tavro::win32
