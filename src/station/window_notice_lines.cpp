#include "station/window_notice_lines.h"

#include "loggers/paced_hamlog_link.h"
#include "panel/panel_types.h"
#include "panel/remote_panel.h"
#include "resources/operator_texts.h"

namespace tavro {

WindowNoticeLines::WindowNoticeLines(PacedHamlogLink& hamlog, CMyProjectDlg& panel, const IClock& clock)
    : m_link(hamlog), m_panelLogic(panel), m_clock(clock) {
  m_link.SetNoticeListener([this](const std::string& text) { OnHamlogNotice(text); });
  m_panelLogic.SetRangeNoticeListener([this](const std::string&) { ShowPanel(); });
  m_panelLogic.SetRangeClearedListener([this] { ShowPanel(); });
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
  ShowHamlog();
  ShowPanel();
}

void WindowNoticeLines::OnHamlogNotice(const std::string& text) {
  // Each notice is a turn; the link may hand over a turn and its return in one call, and each is
  // told, so the state is the notice's, not what Slow() says by then.
  const bool slow = text == kHamlogSlowNotice;
  if (slow == m_slow) return;
  m_slow = slow;
  m_wellAt = slow ? std::nullopt : std::optional(m_clock.Now());
  ShowHamlog();
  if (m_announce) m_announce(NoticePlace::kHamlog, m_hamlog.text);
}

void WindowNoticeLines::ShowHamlog() {
  if (m_wellAt && m_clock.Now() - *m_wellAt >= kBackShownFor) m_wellAt.reset();
  HealthLine line;
  if (m_slow) line = {std::string(JapaneseText(OperatorText::kHamlogSlow)), true};
  else if (m_wellAt) line = {std::string(JapaneseText(OperatorText::kHamlogWell)), false};
  Show(NoticePlace::kHamlog, std::move(line));
}

void WindowNoticeLines::ShowPanel() {
  HealthLine line;
  if (!m_panelLogic.RangeNotice().empty()) {
    line = {Format(OperatorText::kPanelBeyond, {m_panelLogic.RangeRefused(),
                                                std::to_string(kMaxFreq10Hz / kUnitsPerMHz),
                                                m_panelLogic.RangeShown()}),
            true};
  }
  const std::string text = line.text;
  // Told as it arises, not again while the link stays beyond the panel, nor as it ends.
  if (Show(NoticePlace::kPanel, std::move(line)) && !text.empty() && m_announce) m_announce(NoticePlace::kPanel, text);
}

bool WindowNoticeLines::Show(NoticePlace where, HealthLine line) {
  HealthLine& shown = where == NoticePlace::kHamlog ? m_hamlog : m_panel;
  if (line == shown) return false;
  shown = std::move(line);
  if (m_changed) m_changed(where, shown);
  return true;
}

}  // namespace tavro
