// The HAMLOG group's pace line and the remote panel's range line on the Windows pages: the text
// the core words shown on the right page, read whole by a screen reader as an alert, raised once
// as its notice turns. When a line changes is tested on WindowNoticeLines.

#include "win32/notice_lines_labels.h"

#include <windows.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "loggers/paced_hamlog_link.h"
#include "memories/memory_panel.h"
#include "panel/remote_panel.h"
#include "platform/wide_text_win32.h"
#include "resources/operator_texts.h"
#include "resources/template102.h"
#include "resources/template103.h"
#include "riglink/rig_page.h"
#include "support/fake_message_bus.h"
#include "support/fakes.h"
#include "win32/control_text.h"
#include "win32/jog_dial_window.h"
#include "win32/read_accessible.h"
#include "win32/remote_panel_window.h"
#include "win32/rig_page_window.h"

namespace tavro::win32 {
namespace {

using namespace std::chrono_literals;

// Real page windows are run against fakes, and the text, place and visibility of the notice labels
// on them are read back. A simulated Hamlog window moves the fake clock on as it answers, so a
// slow or quick program is played without real waiting. Ticks drives the link's reads and jobs on
// the test's own thread, while the panel's notice follows from the frequency text set on it. The
// label handler puts each alert into a vector, which lets a test count alerts as well as see the
// line.
class NullTitle final : public ITitleSink {
 public:
  void ShowModeAndFrequency(const std::string&, const std::string&) override {}
};
class NoKeys final : public IKeyState {
 public:
  KeyModifiers Modifiers() const override { return {}; }
};

class NoticeLinesLabelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::CoInitialize(nullptr);
    group.use = group.read = true;
    group.folder = "/opt/hamlog/";
    tavro::testing::FakeMessageBus::Window w;
    w.className = "TThwin";
    w.executable = "/opt/hamlog/Hamlogw.exe";
    w.answers[0x10006B] = "USB";
    w.answers[0x10006A] = "7.074";
    // The hook reads answerTakes through `this` each time it runs, so a test that changes the
    // member changes the pace from the next answer on, with the window already on the bus.
    w.after = [this](tavro::testing::FakeMessageBus::Window&, std::uint32_t) { clock.Advance(answerTakes); };
    bus.Add(std::move(w));
    link.Attach(&group);
    panel.AttachLink(&state);
    panel.Initialize();
    // The panel's dial is a window of this class, so the class must be registered before the panel
    // window is made.
    ASSERT_TRUE(JogDialWindow::RegisterClass());
    host = ::CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 900, 600, nullptr, nullptr,
                             ::GetModuleHandleW(nullptr), nullptr);
    rigWindow = std::make_unique<RigPageWindow>(host, page, [](const std::vector<std::string>&) {});
    panelWindow = std::make_unique<RemotePanelWindow>(host, panel, memories);
    labels = std::make_unique<NoticeLinesLabels>(rigWindow->Handle(), panelWindow->Handle(), lines,
                                                 [this](HWND label) { alerts.push_back(label); });
  }
  void TearDown() override {
    // The labels go first because they were made on the two pages' handles, then the pages, and
    // last the host that is their parent: destroying the host earlier would destroy its child
    // windows under their owners.
    labels.reset();
    panelWindow.reset();
    rigWindow.reset();
    ::DestroyWindow(host);
    link.Attach(nullptr);
    ::CoUninitialize();
  }
  // Each tick is one read followed by the link's queued jobs. The link is built with `worker =
  // false`, so the jobs run here and the outcome does not depend on thread timing. The values read
  // are dropped, since only the pace matters.
  void Ticks(int count) {
    for (int i = 0; i < count; ++i) {
      std::string freq, mode;
      link.ReadHamlog(freq, mode);
      link.RunJobs();
    }
  }
  // Looks at the label's own style bit. The host is never shown, so IsWindowVisible, which also
  // asks the parents, would be false for a label that is switched on.
  static bool Shown(HWND label) { return (::GetWindowLongW(label, GWL_STYLE) & WS_VISIBLE) != 0; }

  tavro::testing::RecordingMessageBox messages{tavro::testing::Boxes::Unexpected};
  tavro::testing::FakeClock clock;
  tavro::testing::FakeTimers timers;
  tavro::testing::FakeMessageBus bus;
  HamlogGroup group;
  std::chrono::milliseconds answerTakes{1ms};
  // Members are built in the order they are declared, so this order has to stand: the link needs
  // bus and clock above it, and `lines` further down needs link, panel and clock.
  PacedHamlogLink link{bus, clock, PacedHamlogLink::Options{.worker = false}};
  IdlePanelLink panelLink;
  AbsentHamlogLink hamlogLink;
  NullTitle title;
  CForm1Dlg page{RigPageServices{messages, clock, timers, panelLink, hamlogLink, title, {}, {}}};
  RigLinkState state;
  CMyProjectDlg panel{timers};
  NoKeys keys;
  CMemoryPanel memories{panel, timers, keys};
  WindowNoticeLines lines{link, panel, clock};
  HWND host = nullptr;
  std::unique_ptr<RigPageWindow> rigWindow;
  std::unique_ptr<RemotePanelWindow> panelWindow;
  std::unique_ptr<NoticeLinesLabels> labels;
  std::vector<HWND> alerts;
};

TEST_F(NoticeLinesLabelsTest, SlowHamlogIsSaidOnItsGroupAndRaisedOnceAsAnAlert) {
  HWND line = labels->Label(NoticePlace::kHamlog);
  EXPECT_EQ(::GetParent(line), rigWindow->Handle());
  EXPECT_EQ(::GetDlgItem(rigWindow->Handle(), template102::kHamlogNoticeId), line);
  EXPECT_FALSE(Shown(line));

  // Every answer now takes 30 ms on the fake clock instead of the 1 ms the fixture starts with.
  answerTakes = 30ms;
  Ticks(20);
  const std::string slow(JapaneseText(OperatorText::kHamlogSlow));
  EXPECT_TRUE(Shown(line));
  EXPECT_EQ(WindowTextUtf8(line), slow);
  const AccessibleRead read = ReadAccessible(line);
  EXPECT_EQ(read.name, Widen(slow));
  EXPECT_EQ(read.role, ROLE_SYSTEM_ALERT);
  // Twenty slow ticks give a single alert: the line is raised when its notice turns, not on each
  // tick that finds it still slow.
  EXPECT_EQ(alerts, std::vector<HWND>{line});
  // On the HAMLOG group's top edge.
  RECT groupRect{}, lineRect{};
  ::GetWindowRect(::GetDlgItem(rigWindow->Handle(), template102::kHamlogGroup), &groupRect);
  ::GetWindowRect(line, &lineRect);
  EXPECT_EQ(lineRect.top, groupRect.top);
  // The label starts strictly right of the frame's left edge and may reach, but not pass, its
  // right edge.
  EXPECT_GT(lineRect.left, groupRect.left);
  EXPECT_LE(lineRect.right, groupRect.right);

  // Back to 2 ms an answer: the line stays up with the recovery text, and that turn is the second
  // alert.
  answerTakes = 2ms;
  Ticks(20);
  EXPECT_EQ(WindowTextUtf8(line), std::string(JapaneseText(OperatorText::kHamlogWell)));
  EXPECT_EQ(alerts.size(), 2u);
  // Once the recovery text has had its time, a refresh takes the line away. Hiding is no alert, so
  // the count stays at 2.
  clock.Advance(kBackShownFor);
  lines.Refresh();
  EXPECT_FALSE(Shown(line));
  EXPECT_EQ(alerts.size(), 2u);
}

TEST_F(NoticeLinesLabelsTest, AFrequencyBeyondThePanelIsSaidBelowItsDisplay) {
  HWND line = labels->Label(NoticePlace::kPanel);
  EXPECT_EQ(::GetDlgItem(panelWindow->Handle(), template103::kRangeNoticeId), line);
  // 24004.1 MHz is above the panel's top of 20000 MHz, so the text gives both the frequency asked
  // for and the 20000.000000 shown in its place.
  panel.SetFrequencyFromText("24004.100000");
  const std::string text = "24004.100000 MHz はﾊﾟﾈﾙの範囲外です (0～20000 MHz): 20000.000000 を表示";
  EXPECT_TRUE(Shown(line));
  EXPECT_EQ(WindowTextUtf8(line), text);
  EXPECT_EQ(ReadAccessible(line).name, Widen(text));
  EXPECT_EQ(alerts, std::vector<HWND>{line});
  // Below the display, not over it.
  RECT displayRect{}, lineRect{};
  ::GetWindowRect(::GetDlgItem(panelWindow->Handle(), template103::kDisplay), &displayRect);
  ::GetWindowRect(line, &lineRect);
  EXPECT_GE(lineRect.top, displayRect.bottom);
  // A second frequency beyond the range keeps the same notice and must not raise it again; 144.1
  // MHz is within the range and hides it. The count therefore stays at 1 through both changes.
  panel.SetFrequencyFromText("24004.200000");
  panel.SetFrequencyFromText("144.100000");
  EXPECT_FALSE(Shown(line));
  EXPECT_EQ(alerts.size(), 1u);
}

}  // namespace
}  // namespace tavro::win32
