#include "qt/qt_timer_service.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "qt_test_app.h"

namespace tavro {
namespace {

using namespace std::chrono_literals;

// Runs the event loop until `done` or a generous number of passes; zero-period timers fire on
// every pass, so no test here waits on the clock.
template <typename Done>
bool Pump(Done done) {
  for (int i = 0; i < 10000 && !done(); ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
  return done();
}

TEST(QtTimerService, RunsNumberedTimersUntilKilledAndReplacesHandlers) {
  testing::EnsureQtApp();
  QtTimerService timers;
  std::vector<int> fired;
  EXPECT_FALSE(timers.IsRunning(153));
  timers.SetTimer(153, 0ms, [&](int id) { fired.push_back(id); });
  timers.SetTimer(150, 0ms, [&](int id) {
    fired.push_back(id);
    timers.KillTimer(id);  // a handler may stop its own timer
  });
  EXPECT_TRUE(timers.IsRunning(153));
  ASSERT_TRUE(Pump([&] { return std::count(fired.begin(), fired.end(), 153) >= 3; }));
  EXPECT_EQ(std::count(fired.begin(), fired.end(), 150), 1);
  EXPECT_FALSE(timers.IsRunning(150));

  // Same number again: the new handler replaces the old one.
  int replaced = 0;
  timers.SetTimer(153, 0ms, [&](int) { ++replaced; });
  fired.clear();
  ASSERT_TRUE(Pump([&] { return replaced >= 2; }));
  EXPECT_EQ(std::count(fired.begin(), fired.end(), 153), 0);

  timers.KillTimer(153);
  timers.KillTimer(999);  // never started: nothing happens
  EXPECT_FALSE(timers.IsRunning(153));
}

// A handler that opens a message box runs a nested event loop; its timer must not enter it again.
TEST(QtTimerService, AHandlerIsNeverEnteredTwice) {
  testing::EnsureQtApp();
  QtTimerService timers;
  int depth = 0, maxDepth = 0, calls = 0, otherTicks = 0;
  timers.SetTimer(152, 0ms, [&](int) { ++otherTicks; });
  timers.SetTimer(151, 0ms, [&](int) {
    ++calls;
    maxDepth = std::max(maxDepth, ++depth);
    if (calls == 1) Pump([&] { return otherTicks >= 5; });  // the nested loop
    --depth;
  });
  ASSERT_TRUE(Pump([&] { return calls >= 3; }));
  EXPECT_GE(otherTicks, 5);  // other timers do run inside the nested loop
  EXPECT_EQ(maxDepth, 1);
}

}  // namespace
}  // namespace tavro
