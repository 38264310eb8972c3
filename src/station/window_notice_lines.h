#pragma once
// What both windows show of two notices that the run without a window writes to standard error:
// HAMLOG answering slowly (on the HAMLOG group's line, in the warning colour, until it answers
// promptly again, which the line then says for kBackShownFor) and a frequency the panel cannot
// hold (on the remote panel's line, until the panel holds the link's frequency again). Each in the
// window's words. A view is handed a line only when it changed, and a screen reader is told once
// of each turn (slow, prompt again, beyond the panel), after the line that says it was handed
// over. The rules of slowness and range are the link's and the panel's; this only words them.

#include <functional>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "riglink/rig_health_lines.h"

namespace tavro {

class CMyProjectDlg;
class PacedHamlogLink;

enum class NoticePlace { kHamlog, kPanel };

class WindowNoticeLines {
 public:
  using LineListener = std::function<void(NoticePlace where, const HealthLine& line)>;
  // The line's text as it turned, for a screen reader to be told at once.
  using Announcer = std::function<void(NoticePlace where, const std::string& text)>;

  // Takes the link's and the panel's notice listeners until destroyed; everything must outlive
  // this. The link tells on the poll cycle's thread, which must be the thread of the views.
  WindowNoticeLines(PacedHamlogLink& hamlog, CMyProjectDlg& panel, const IClock& clock);
  ~WindowNoticeLines();
  WindowNoticeLines(const WindowNoticeLines&) = delete;
  WindowNoticeLines& operator=(const WindowNoticeLines&) = delete;

  // Both lines are told at once, as they stand.
  void SetListeners(LineListener changed, Announcer announce);
  // Words both lines anew and tells the ones that changed (call about once a second, so the
  // line of a HAMLOG well again ends in time).
  void Refresh();
  const HealthLine& Line(NoticePlace where) const { return where == NoticePlace::kHamlog ? m_hamlog : m_panel; }

 private:
  void OnHamlogNotice(const std::string& text);
  void ShowHamlog();
  void ShowPanel();
  // Whether the line at `where` changed.
  bool Show(NoticePlace where, HealthLine line);

  PacedHamlogLink& m_link;
  CMyProjectDlg& m_panelLogic;
  const IClock& m_clock;
  LineListener m_changed;
  Announcer m_announce;
  HealthLine m_hamlog;
  HealthLine m_panel;
  bool m_slow = false;  // as the link's last notice said
  std::optional<IClock::TimePoint> m_wellAt;  // HAMLOG answered promptly again
};

}  // namespace tavro
