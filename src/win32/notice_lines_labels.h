#pragma once
// The two notice lines of the Windows pages beyond the rig rows' own: on the HAMLOG group's top
// edge of the rig-control page, how HAMLOG keeps pace; below the remote panel's frequency display,
// why it shows another value than the link's. Each line is an alert to a screen reader, raised
// once as its notice turns. The wording and the rules of when a line changes live in
// WindowNoticeLines; the front end refreshes it about once a second.

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "station/window_notice_lines.h"

namespace tavro::win32 {

class NamedControl;
class Tooltips;

class NoticeLinesLabels {
 public:
  // Raises a label to a screen reader as an alert (the system's alert event unless a test listens).
  using Alerter = std::function<void(HWND label)>;
  // The labels become children of `rigPage` and `panelPage`, which paint marked statics in the
  // warning colour; the pages and `lines` must outlive this.
  NoticeLinesLabels(HWND rigPage, HWND panelPage, WindowNoticeLines& lines, Alerter alert = {});
  ~NoticeLinesLabels();
  NoticeLinesLabels(const NoticeLinesLabels&) = delete;
  NoticeLinesLabels& operator=(const NoticeLinesLabels&) = delete;

  HWND Label(NoticePlace where) const { return where == NoticePlace::kHamlog ? m_hamlog : m_panel; }

 private:
  void Show(NoticePlace where, const HealthLine& line);
  RECT Place(NoticePlace where) const;

  HWND m_rigPage;
  HWND m_panelPage;
  WindowNoticeLines& m_lines;
  Alerter m_alert;
  HWND m_hamlog = nullptr;
  HWND m_panel = nullptr;
  std::string m_hamlogText;
  std::string m_panelText;
  std::unique_ptr<Tooltips> m_rigTips;
  std::unique_ptr<Tooltips> m_panelTips;
  std::vector<std::unique_ptr<NamedControl>> m_names;
};

}  // namespace tavro::win32
