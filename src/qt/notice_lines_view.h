#pragma once
// The two notice lines of the windows beyond the rig rows' own: on the HAMLOG group's top edge of
// the rig-control page, how HAMLOG keeps pace; below the remote panel's frequency display, why it
// shows another value than the link's. Each line reads as an alert, spoken once as its notice
// turns. The wording and the rules of when a line changes live in WindowNoticeLines.

#include <QObject>
#include <QTimer>

#include <functional>
#include <string>

#include "station/window_notice_lines.h"

class QLabel;
class QWidget;

namespace tavro {

// Connects only lambdas and plain members, so it needs no meta-object of its own.
void RaiseAlert(QLabel& label);

class NoticeLinesView final : public QObject {
 public:
  // Raises a label to a screen reader as an alert (RaiseAlert unless a test listens instead).
  using Alerter = std::function<void(QLabel& label)>;
  // The labels become children of `rigPage` and `panelPage`; those and `lines` must outlive this.
  NoticeLinesView(QWidget& rigPage, QWidget& panelPage, WindowNoticeLines& lines, Alerter alert = {});
  ~NoticeLinesView() override;
  NoticeLinesView(const NoticeLinesView&) = delete;
  NoticeLinesView& operator=(const NoticeLinesView&) = delete;

  QLabel* Label(NoticePlace where) const { return where == NoticePlace::kHamlog ? m_hamlog : m_panel; }

 private:
  void Show(NoticePlace where, const HealthLine& line);
  void Announce(NoticePlace where, const std::string& text);

  QWidget& m_rigPage;
  QWidget& m_panelPage;
  WindowNoticeLines& m_lines;
  Alerter m_alert;
  QLabel* m_hamlog = nullptr;
  QLabel* m_panel = nullptr;
  QTimer m_clock;  // a HAMLOG well again says so for a while
};

}  // namespace tavro
