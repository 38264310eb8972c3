// The rig-control page's window on Windows, wired to a real page logic: clicks, picks and typing
// reach the rig rows, the page's state reaches the controls, files dropped on the page reach the
// drop handler whole, and a screen reader finds the lists and edits by the names the Qt page
// gives them.

#include "win32/rig_page_window.h"

#include "win32/menu_items.h"

#include <windows.h>
#include <commctrl.h>
#include <oleacc.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/wide_text_win32.h"
#include "resources/template102.h"
#include "support/fakes.h"
#include "support/scoped_language.h"
#include "win32/read_accessible.h"

namespace tavro::win32 {
namespace {

namespace t102 = template102;

class NullTitle final : public ITitleSink {
 public:
  void ShowModeAndFrequency(const std::string&, const std::string&) override {}
};

// A drop of `paths` as the shell hands it over: a DROPFILES block with wide, double-NUL-ended names.
HDROP MakeDrop(const std::vector<std::wstring>& paths) {
  std::wstring names;
  for (const std::wstring& p : paths) names += p + L'\0';
  names += L'\0';
  const std::size_t bytes = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
  HGLOBAL memory = ::GlobalAlloc(GHND, bytes);
  auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), names.data(), names.size() * sizeof(wchar_t));
  ::GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

class RigPageWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::CoInitialize(nullptr);
    host = ::CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr,
                             ::GetModuleHandleW(nullptr), nullptr);
    window = std::make_unique<RigPageWindow>(host, page, [this](const std::vector<std::string>& paths) {
      dropped = paths;
    });
    ASSERT_NE(window->Handle(), nullptr);
  }
  void TearDown() override {
    window.reset();
    ::DestroyWindow(host);
    ::CoUninitialize();
  }
  HWND Item(int id) const { return ::GetDlgItem(window->Handle(), id); }
  void Command(int id, int code) {
    ::SendMessageW(window->Handle(), WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(Item(id)));
  }

  testing::RecordingMessageBox messages{testing::Boxes::Unexpected};
  testing::FakeClock clock;
  testing::FakeTimers timers;
  IdlePanelLink panel;
  AbsentHamlogLink hamlog;
  NullTitle title;
  CForm1Dlg page{RigPageServices{messages, clock, timers, panel, hamlog, title, {}, {}}};
  HWND host = nullptr;
  std::unique_ptr<RigPageWindow> window;
  std::vector<std::string> dropped;
};

TEST_F(RigPageWindowTest, OperatorsActionsReachTheRowsAndTheRowsReachTheControls) {
  const t102::RigRowIds& rig2 = t102::kRigRowIds[1];
  ::SendMessageW(Item(rig2.use), BM_CLICK, 0, 0);
  EXPECT_TRUE(page.Row(1).use);
  // What the page enables for a rig in use is what the controls show.
  EXPECT_EQ(::IsWindowEnabled(Item(rig2.kind)) != FALSE, page.Enabling(1).kind);
  EXPECT_EQ(::IsWindowEnabled(Item(rig2.com)) != FALSE, page.Enabling(1).com);

  ::SendMessageW(Item(rig2.kind), CB_SETCURSEL, 3, 0);
  Command(rig2.kind, CBN_SELCHANGE);
  EXPECT_EQ(page.Row(1).kind, 3);
  ::SendMessageW(Item(rig2.speed), CB_SETCURSEL, 5, 0);
  Command(rig2.speed, CBN_SELCHANGE);
  EXPECT_EQ(page.Row(1).speed, 5);

  ::SetWindowTextW(Item(t102::kHamlogFolder), L"C:\\ハムログ\\");
  EXPECT_EQ(page.Hamlog().folder, "C:\\ハムログ\\");
  ::SetWindowTextW(Item(rig2.offsetMHz), L"-0.5");
  EXPECT_EQ(page.Row(1).offsetMHz, "-0.5");

  // The page's own changes are shown, and showing them is not taken for typing.
  page.Row(2).rigId = "70";
  page.Row(2).com = 7;
  page.Hamlog().kmwpc = true;
  window->Refresh();
  wchar_t text[16] = {};
  ::GetWindowTextW(Item(t102::kRigRowIds[2].rigId), text, 16);
  EXPECT_EQ(std::wstring(text), L"70");
  EXPECT_EQ(::SendMessageW(Item(t102::kRigRowIds[2].com), CB_GETCURSEL, 0, 0), 7);
  EXPECT_EQ(::SendMessageW(Item(t102::kKmwpcUse), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(page.Row(2).rigId, "70");
}

TEST_F(RigPageWindowTest, KindSelectorsDataModeMenuListsTheChoicesWithTheRowsChecked) {
  const test::ScopedLanguage english(Language::English);  // the item's words below are the English table's
  page.Row(1).dataMode = kIcomDataNone;
  HMENU menu = RigPageWindow::MakeDataModeMenu(DataModeMenuFor(1, page.Row(1)));
  ASSERT_EQ(::GetMenuItemCount(menu), kIcomDataModeCount);
  for (int value = 0; value < kIcomDataModeCount; ++value) {
    const UINT command = RigPageWindow::kDataModeCommandBase + static_cast<UINT>(value);
    EXPECT_EQ((::GetMenuState(menu, command, MF_BYCOMMAND) & MF_CHECKED) != 0, value == kIcomDataNone) << value;
  }
  wchar_t text[128] = {};
  ::GetMenuStringW(menu, RigPageWindow::kDataModeCommandBase + kIcomData1A06, text, 128, MF_BYCOMMAND);
  EXPECT_EQ(std::wstring(text), L"Data flag by 1A 06 (IC-7300, IC-705, IC-9700, IC-7610)");
  ::DestroyMenu(menu);
}

// The tooltip over a tool of the page's tooltip control, in UTF-16.
std::wstring TipOf(HWND tips, HWND page, HWND control) {
  wchar_t text[512] = {};
  TOOLINFOW info{};
  info.cbSize = TTTOOLINFOW_V1_SIZE;
  info.hwnd = page;
  info.uId = reinterpret_cast<UINT_PTR>(control);
  info.lpszText = text;
  ::SendMessageW(tips, TTM_GETTEXTW, 512, reinterpret_cast<LPARAM>(&info));
  return text;
}

// A COM selector's tooltip names the device behind the chosen port, as the system names it, and
// follows the selection; a port the system does not describe shows the template's tip alone.
TEST_F(RigPageWindowTest, TheComSelectorsTooltipNamesTheChosenPortsDevice) {
  const std::string device = "Silicon Labs CP210x USB to UART Bridge (COM3)  USB 10C4:EA60";
  ComPortNames names(window->Handle(), page, window->Tips(), [](int, int) {},
                     [device] { return std::vector<SerialPortEntry>{{"COM3", "", device}, {"COM4", ""}}; });
  const int id = t102::kRigRowIds[1].com;
  const std::string templateTip(t102::FindControl(id)->tooltip);
  page.Row(1).com = 2;  // COM3
  names.Show();
  EXPECT_EQ(TipOf(window->Tips().Handle(), window->Handle(), Item(id)), Widen(templateTip + "\n" + device));
  page.Row(1).com = 3;  // COM4: present, but with no name of its own
  names.Show();
  EXPECT_EQ(TipOf(window->Tips().Handle(), window->Handle(), Item(id)), Widen(templateTip));
  EXPECT_EQ(ComPortNames::RigOfSelector(id), 1);
  EXPECT_EQ(ComPortNames::RigOfSelector(t102::kRigRowIds[1].use), -1);
}

TEST_F(RigPageWindowTest, DroppedFilesReachTheHandlerWhole) {
  ::SendMessageW(window->Handle(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(MakeDrop({L"C:\\ハムログ\\Hamlogw.exe", L"C:\\other.lnk"})), 0);
  EXPECT_EQ(dropped, (std::vector<std::string>{"C:\\ハムログ\\Hamlogw.exe", "C:\\other.lnk"}));
}

TEST_F(RigPageWindowTest, ListsAndEditsAreNamedByTheirLabelTooltipOrNeighbourNotByTheirValue) {
  const t102::RigRowIds& rig1 = t102::kRigRowIds[0];
  page.Row(0).rigId = "94";
  window->Refresh();
  const struct {
    int id;
    const wchar_t* name;
  } cases[] = {
      {rig1.kind, L"Rig 1 ﾘｸﾞの種別を指定"},        // its tooltip: a check box stands in front of it
      {rig1.rigId, L"Rig 1 ICOM RIG"},              // the label in front, not the "94" it holds
      {rig1.offsetMHz, L"Rig 1 周波数ｵﾌｾｯﾄ MHz"},   // neither: the check box in front, the unit behind
      {t102::kHamlogFolder, L"HAMLOG Exeﾌｫﾙﾀﾞ"},
      {rig1.use, L"Rig 1 使用する"},                 // a caption of its own, after its rig
      {t102::kRigRowIds[2].read, L"Rig 3 読取"},
      {t102::kHamlogUse, L"HAMLOG 使用する"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadAccessible(Item(c.id)).name, c.name) << c.id;
  // The labels without a number say their rig too.
  std::vector<std::wstring> labels;
  for (HWND c = ::GetWindow(window->Handle(), GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    wchar_t cls[16] = {};
    ::GetClassNameW(c, cls, 16);
    if (::GetDlgCtrlID(c) == t102::kStaticId && ::lstrcmpiW(cls, L"Static") == 0 && (::GetWindowLongW(c, GWL_STYLE) & WS_VISIBLE))
      labels.push_back(ReadAccessible(c).name);
  }
  EXPECT_NE(std::find(labels.begin(), labels.end(), L"Rig 3 PC"), labels.end());
  EXPECT_NE(std::find(labels.begin(), labels.end(), L"Rig 2 ICOM RIG"), labels.end());
}

}  // namespace
// The page's own menu (the CAT ports) drawn from the core's items: checks, greyed items and
// submenus as the items say, and each command runs its item's action.
TEST(MenuItemsTest, ItemsBecomeAPopUpMenuWhoseCommandsRunTheirActions) {
  int ran = -1;
  std::vector<MenuItem> items(2);
  items[0].text = "CAT port 1 (TS-2000) at COM8";
  items[0].checkable = true;
  items[0].checked = true;
  items[0].action = [&] { ran = 0; };
  items[1].text = "    Speed";
  items[1].submenu.resize(2);
  items[1].submenu[0].text = "4800bps";
  items[1].submenu[0].action = [&] { ran = 10; };
  items[1].submenu[1].text = "9600bps";
  items[1].submenu[1].enabled = false;
  items[1].submenu[1].action = [&] { ran = 11; };

  std::vector<std::function<void()>> actions;
  HMENU menu = BuildMenu(items, actions);
  ASSERT_EQ(::GetMenuItemCount(menu), 2);
  ASSERT_EQ(actions.size(), 3u);
  EXPECT_NE(::GetMenuState(menu, 1, MF_BYCOMMAND) & MF_CHECKED, 0u);
  HMENU speeds = ::GetSubMenu(menu, 1);
  ASSERT_NE(speeds, nullptr);
  wchar_t text[128] = {};
  ::GetMenuStringW(menu, 1, text, 128, MF_BYPOSITION);
  EXPECT_EQ(std::wstring(text), L"Speed");  // the items' indent is for text menus only
  EXPECT_EQ(::GetMenuState(speeds, 2, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_NE(::GetMenuState(speeds, 3, MF_BYCOMMAND) & MF_GRAYED, 0u);
  actions[1]();
  EXPECT_EQ(ran, 10);
  ::DestroyMenu(menu);
}

}  // namespace tavro::win32
