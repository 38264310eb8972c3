// The jog dial's window on Windows, wired to a real panel: what a screen reader asks of it, the
// keys it takes from the dialog, the wheel, and the mouse captured through a drag.

#include "win32/jog_dial_window.h"

#include "win32/control_accessible.h"

#include <windows.h>
#include <oleacc.h>
#include <windowsx.h>

#include <gtest/gtest.h>

#include <string>

#include "panel/panel_scan.h"
#include "panel/remote_panel.h"
#include "riglink/rig_link_state.h"
#include "support/fakes.h"

namespace tavro::win32 {
namespace {

// Each test gets a fresh panel and a visible 200 by 200 popup with the dial attached; messages go
// to that window and the outcome is read back from the panel.
class JogDialWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::CoInitialize(nullptr);
    panel.AttachLink(&state);
    panel.AttachScan(&scan);
    panel.Initialize();
    ASSERT_TRUE(JogDialWindow::RegisterClass());
    hwnd = ::CreateWindowExW(0, JogDialWindow::kClassName, L"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr,
                             ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(hwnd, nullptr);
    ::SetForegroundWindow(hwnd);  // the wheel acts only in the active window
    dial = std::make_unique<JogDialWindow>(hwnd, panel, "ダイヤル");
  }
  void TearDown() override {
    // The dial goes while its window still exists. This also runs when an assertion stopped SetUp
    // early, so the window may be null.
    dial.reset();
    if (hwnd) ::DestroyWindow(hwnd);
    ::CoUninitialize();
  }
  // The window belongs to the test's own thread, so the message has been handled when this returns
  // and the panel can be checked at once.
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) { return ::SendMessageW(hwnd, message, wParam, lParam); }

  tavro::testing::FakeTimers timers;
  RigLinkState state;
  NoPanelScan scan;
  CMyProjectDlg panel{timers};
  HWND hwnd = nullptr;
  std::unique_ptr<JogDialWindow> dial;
};

TEST_F(JogDialWindowTest, ScreenReadersReadItsNameRoleAndTheFrequency) {
  EXPECT_GT(Send(WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT)), 0) << "the dial answers the request";
  // The object itself, as the system hands it to a reader.
  IAccessible* accessible = NewControlAccessible(hwnd);
  ASSERT_NE(accessible, nullptr);
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr, value = nullptr;
  ASSERT_EQ(accessible->get_accName(self, &name), S_OK);
  ASSERT_EQ(accessible->get_accValue(self, &value), S_OK);
  EXPECT_EQ(std::wstring(name), L"ダイヤル");
  EXPECT_EQ(std::wstring(value), L"7.000000");
  VARIANT role{};
  ASSERT_EQ(accessible->get_accRole(self, &role), S_OK);
  EXPECT_EQ(role.lVal, ROLE_SYSTEM_DIAL);
  ::SysFreeString(name);
  ::SysFreeString(value);

  // The value follows the panel.
  Send(WM_KEYDOWN, VK_UP);
  ASSERT_EQ(accessible->get_accValue(self, &value), S_OK);
  // One arrow press is ten units of 10 Hz: 700000 becomes 700010, and 7.000000 reads 7.000100.
  EXPECT_EQ(std::wstring(value), L"7.000100");
  ::SysFreeString(value);
  accessible->Release();
}

TEST_F(JogDialWindowTest, TakesTheArrowsAndPagesFromTheDialogAndTunes) {
  EXPECT_EQ(Send(WM_GETDLGCODE) & DLGC_WANTARROWS, DLGC_WANTARROWS);
  // The cases share one panel, so each expected value builds on the one before: up, right and page
  // up add ten units, down, left and page down take ten off, and space must change nothing.
  const struct {
    WPARAM key;
    Freq10Hz expected;
  } cases[] = {{VK_UP, 700'010}, {VK_RIGHT, 700'020}, {VK_DOWN, 700'010}, {VK_LEFT, 700'000},
               {VK_PRIOR, 700'010}, {VK_NEXT, 700'000}, {VK_SPACE, 700'000}};
  for (const auto& c : cases) {
    Send(WM_KEYDOWN, c.key);
    EXPECT_EQ(panel.PanelFreq(), c.expected) << c.key;
  }
}

TEST_F(JogDialWindowTest, WheelTunesAndADragHoldsTheMouse) {
  const Freq10Hz start = panel.PanelFreq();
  Send(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  EXPECT_NE(panel.PanelFreq(), start) << "a wheel notch";

  const Freq10Hz beforeDrag = panel.PanelFreq();
  Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 15));  // on the ring at twelve o'clock
  EXPECT_EQ(::GetCapture(), hwnd) << "moves outside the dial still reach it";
  // The window's centre is (100, 100) and the press was 85 above it, so near the top this parabola
  // follows the ring: x = 140 gives y = 15 + 1600 / 170 = 24. At x = 185 it gives 57, and the next
  // move ends at three o'clock.
  for (int x = 110; x <= 185; x += 15) Send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, 15 + (x - 100) * (x - 100) / 170));
  Send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(185, 100));
  EXPECT_GT(panel.PanelFreq(), beforeDrag) << "clockwise tunes up";
  Send(WM_LBUTTONUP, 0, MAKELPARAM(185, 100));
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_FALSE(panel.Dial().Dragging());
}

}  // namespace
}  // namespace tavro::win32
