// A message box runs a message loop of its own until the operator answers it. The bridge's timers
// must go on firing under it (the relay cannot wait for the operator), and a timer whose callback
// opened the box must not be fired again from inside it.

#include "win32/win32_message_box.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "win32/event_loop.h"

namespace tavro::win32 {
namespace {

using namespace std::chrono_literals;

constexpr const wchar_t* kCaption = L"tavro modal test";

// Answers the box as the operator would.
bool AnswerTheBox() {
  const HWND box = ::FindWindowW(L"#32770", kCaption);
  if (box == nullptr) return false;
  ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  return true;
}

TEST(WindowsMessageBoxTest, TheLoopsTimersFireWhileABoxIsOpenAndTheTimerThatOpenedItWaits) {
  EventLoop loop;
  WindowsMessageBox box;
  box.SetLoop(&loop);

  bool open = false;
  int ticksWhileOpen = 0;
  int openerDepth = 0;
  bool openerReentered = false;
  bool shown = false;
  std::atomic<bool> answeredByWatchdog{false};

  // The relay's tick; once it has run a while under the box, it answers the box.
  loop.AddTimer(5ms, [&] {
    if (!open) return;
    if (++ticksWhileOpen == 10) AnswerTheBox();
  });
  // As the poll cycle does when it must tell the operator about a port: a box from a timer.
  loop.AddTimer(1ms, [&] {
    if (++openerDepth > 1) openerReentered = true;
    if (!shown) {
      shown = true;
      open = true;
      box.Show("text", "tavro modal test", MessageIcon::Error);
      open = false;
      loop.Quit();
    }
    --openerDepth;
  });

  // Without the timers the box would never be answered: the test answers it itself after a
  // while, and fails, rather than hang.
  std::atomic<bool> done{false};
  std::thread watchdog([&] {
    for (int i = 0; i < 100 && !done; ++i) std::this_thread::sleep_for(100ms);
    while (!done) {
      if (AnswerTheBox()) answeredByWatchdog = true;
      std::this_thread::sleep_for(100ms);
    }
  });
  loop.Run();
  done = true;
  watchdog.join();

  EXPECT_TRUE(shown);
  EXPECT_GE(ticksWhileOpen, 10);
  EXPECT_FALSE(answeredByWatchdog);
  EXPECT_FALSE(openerReentered);
}

}  // namespace
}  // namespace tavro::win32
