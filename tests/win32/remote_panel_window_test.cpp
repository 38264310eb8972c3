// The remote panel's page on Windows as a screen reader finds it: the controls without a caption
// of their own are named as the Qt page names them, and the toggles among them are read as check
// buttons that are checked or not.

#include "win32/remote_panel_window.h"

#include "win32/jog_dial_window.h"
#include "win32/read_accessible.h"

#include <windows.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include "memories/memory_panel.h"
#include "panel/panel_scan.h"
#include "panel/remote_panel.h"
#include "resources/template103.h"
#include "riglink/rig_link_state.h"
#include "support/fakes.h"

namespace tavro::win32 {
namespace {

namespace t103 = template103;

// Each test sets up a real panel object, then finds the page's controls by id and compares the
// name, role and state that ReadAccessible gets for them. The page window sits on a popup host
// that is never shown, since the reads need only its handles. Changes are made on the panel after
// the window exists, so the tests also show that the controls follow it without being made anew.
class NoKeys final : public IKeyState {
 public:
  KeyModifiers Modifiers() const override { return {}; }
};

class RemotePanelWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::CoInitialize(nullptr);
    panel.AttachLink(&state);
    panel.Initialize();
    ASSERT_TRUE(JogDialWindow::RegisterClass());
    host = ::CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 900, 600, nullptr, nullptr,
                             ::GetModuleHandleW(nullptr), nullptr);
    window = std::make_unique<RemotePanelWindow>(host, panel, memories);
    // A failed assertion here skips the test's body but not TearDown, which therefore has to cope
    // with a window that was never made.
    ASSERT_NE(window->Handle(), nullptr);
  }
  void TearDown() override {
    // The page is destroyed before its host, and COM is closed only after both are gone.
    window.reset();
    ::DestroyWindow(host);
    ::CoUninitialize();
  }
  HWND Item(int id) const { return ::GetDlgItem(window->Handle(), id); }

  // Tests the one bit, because the state may carry others, such as focusable, beside it.
  static bool Checked(const AccessibleRead& read) { return (read.state & STATE_SYSTEM_CHECKED) != 0; }

  tavro::testing::FakeTimers timers;
  RigLinkState state;
  CMyProjectDlg panel{timers};
  NoKeys keys;
  // Built from the panel, timers and keys above it, so it has to stay declared after them.
  CMemoryPanel memories{panel, timers, keys};
  HWND host = nullptr;
  std::unique_ptr<RemotePanelWindow> window;
};

TEST_F(RemotePanelWindowTest, StepTogglesAreReadByTheirColumnAndRowWithTheirSelection) {
  panel.SelectStep(StepColumn::Dial, 2);
  panel.SelectStep(StepColumn::Wheel, 4);
  // The first index of kStepBoxes is the column (0 Dial, 1 LR, 2 Wh) and the second the row.
  // SelectStep(Wheel, 4) thus checks [2][4], "Wh 1M", while [0][3] shares a column with a selected
  // box and [1][0] is in a column nothing was picked in.
  const struct {
    int id;
    const wchar_t* name;
    bool selected;
  } cases[] = {
      {t103::kStepBoxes[0][2], L"Dial 1K", true},
      {t103::kStepBoxes[0][3], L"Dial 20K", false},
      {t103::kStepBoxes[2][4], L"Wh 1M", true},
      {t103::kStepBoxes[1][0], L"LR 10", false},
  };
  for (const auto& c : cases) {
    const AccessibleRead read = ReadAccessible(Item(c.id));
    EXPECT_EQ(read.name, c.name) << c.id;
    EXPECT_EQ(read.role, ROLE_SYSTEM_CHECKBUTTON) << c.id;
    EXPECT_EQ(Checked(read), c.selected) << c.id << " state " << read.state;
  }
  // The selection moves: the same object asked again follows it.
  panel.SelectStep(StepColumn::Dial, 3);
  // A column holds one selection: picking row 3 must also clear row 2, so both boxes are read
  // again.
  EXPECT_FALSE(Checked(ReadAccessible(Item(t103::kStepBoxes[0][2]))));
  EXPECT_TRUE(Checked(ReadAccessible(Item(t103::kStepBoxes[0][3]))));
}

TEST_F(RemotePanelWindowTest, ModeButtonsAreReadByTheirModeElseByTheirPlace) {
  CModeButtons& modes = panel.ModeButtons();
  modes.SetCaption(0, "LSB");
  // An empty caption stands for a button without a mode. Its name then counts from one, so index 1
  // is read as "MODE 2".
  modes.SetCaption(1, "");
  modes.SelectModeButton(0);

  const AccessibleRead lit = ReadAccessible(Item(t103::kModeButtons[0]));
  EXPECT_EQ(lit.name, L"LSB");
  EXPECT_EQ(lit.role, ROLE_SYSTEM_CHECKBUTTON);
  EXPECT_TRUE(Checked(lit)) << lit.state;

  const AccessibleRead free = ReadAccessible(Item(t103::kModeButtons[1]));
  EXPECT_EQ(free.name, L"MODE 2") << "a button without a mode is named by the table";
  EXPECT_FALSE(Checked(free)) << free.state;

  // A mode learnt later names the button from then on.
  modes.SetCaption(1, "CW");
  // The name is taken from the caption at the time of asking; one fixed when the window was made
  // would still say "MODE 2".
  EXPECT_EQ(ReadAccessible(Item(t103::kModeButtons[1])).name, L"CW");
}

TEST_F(RemotePanelWindowTest, EditsAndMemoriesAreNamedNotReadByTheirText) {
  const struct {
    int id;
    const wchar_t* name;
  } cases[] = {
      {t103::kAngleEdits[2], L"0.1° 1K"},
      {t103::kIntervalEdits[4], L"ms 1M"},
      {t103::kBandWaitSeconds, L"BandWait(秒)"},
      {t103::kMemoryButtons[0], L"M0 empty"},
      // Controls with a caption keep the system's name from it.
      {t103::kWheel, L"Wheel"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadAccessible(Item(c.id)).name, c.name) << c.id;
  const AccessibleRead memory = ReadAccessible(Item(t103::kMemoryButtons[0]));
  EXPECT_EQ(memory.role, ROLE_SYSTEM_PUSHBUTTON);
  // A memory button is a plain push button, unlike the step and mode toggles, so neither the
  // checked nor the pressed bit may be set.
  EXPECT_FALSE(memory.state & (STATE_SYSTEM_CHECKED | STATE_SYSTEM_PRESSED)) << memory.state;
}

}  // namespace
}  // namespace tavro::win32
