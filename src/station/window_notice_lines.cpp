#include "station/window_notice_lines.h"

#include "loggers/paced_hamlog_link.h"
#include "panel/panel_types.h"
#include "panel/remote_panel.h"
#include "resources/operator_texts.h"

namespace tavro {

WindowNoticeLines::WindowNoticeLines(PacedHamlogLink& hamlog, CMyProjectDlg& panel, const IClock& clock)
    : m_link(hamlog), m_panelLogic(panel), m_clock(clock) {
  m_link.SetNoticeListener([this](const std::string&) { Refresh(); });
  m_panelLogic.SetRangeNoticeListener([this](const std::string&) { Refresh(); });
  m_panelLogic.SetRangeClearedListener([this] { Refresh(); });
}

WindowNoticeLines::~WindowNoticeLines() {
  m_link.SetNoticeListener({});
  m_panelLogic.SetRangeNoticeListener({});
  m_panelLogic.SetRangeClearedListener({});
}

void WindowNoticeLines::SetListeners(LineListener changed, Announcer announce) {
  m_changed = std::move(changed);
  m_announce = std::move(announce);
  if (m_changed) {
    m_changed(NoticePlace::kHamlog, m_hamlog);
    m_changed(NoticePlace::kPanel, m_panel);
  }
}

void WindowNoticeLines::Refresh() {
  const bool slow = m_link.Slow();
  const bool turned = slow != m_slow;
  if (turned) {
    m_slow = slow;
    m_wellAt = slow ? std::nullopt : std::optional(m_clock.Now());
  }
  if (m_wellAt && m_clock.Now() - *m_wellAt >= kBackShownFor) m_wellAt.reset();
  HealthLine hamlog;
  if (slow) hamlog = {std::string(JapaneseText(OperatorText::kHamlogSlow)), true};
  else if (m_wellAt) hamlog = {std::string(JapaneseText(OperatorText::kHamlogWell)), false};
  Show(NoticePlace::kHamlog, hamlog);
  if (turned && m_announce) m_announce(NoticePlace::kHamlog, hamlog.text);

  HealthLine panel;
  if (!m_panelLogic.RangeNotice().empty()) {
    panel = {Format(OperatorText::kPanelBeyond, {m_panelLogic.RangeRefused(),
                                                 std::to_string(kMaxFreq10Hz / kUnitsPerMHz),
                                                 m_panelLogic.RangeShown()}),
             true};
  }
  const std::string text = panel.text;
  // Told as it arises, not again while the link stays beyond the panel, nor as it ends.
  if (Show(NoticePlace::kPanel, std::move(panel)) && !text.empty() && m_announce) m_announce(NoticePlace::kPanel, text);
}

bool WindowNoticeLines::Show(NoticePlace where, HealthLine line) {
  HealthLine& shown = where == NoticePlace::kHamlog ? m_hamlog : m_panel;
  if (line == shown) return false;
  shown = std::move(line);
  if (m_changed) m_changed(where, shown);
  return true;
}

}  // namespace tavro
