#include "qt/qt_readable_watch.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <functional>

#include <gtest/gtest.h>

#include "qt_test_app.h"
#include "support/pty.h"

namespace tavro {
namespace {

using namespace std::chrono_literals;

// Runs the event loop until `done` or a bound that only a broken watch reaches.
bool RunUntil(const std::function<bool()>& done) {
  if (done()) return true;
  QEventLoop loop;
  QTimer check;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  QObject::connect(&check, &QTimer::timeout, [&] {
    if (done() || std::chrono::steady_clock::now() >= deadline) loop.quit();
  });
  check.start(1);
  loop.exec();
  return done();
}

// Waits until the kernel has the byte ready on `fd`, so an event loop pass would see it.
bool InputReady(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 10'000) == 1 && (p.revents & POLLIN) != 0;
}

void DrainEvents() {
  for (int i = 0; i < 50; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// As the port slots set a rig's line: every byte is input at once, not a line at a time.
bool MakeRaw(testing::PseudoTerminal& line) {
  termios tio = line.LineSettings();
  ::cfmakeraw(&tio);
  return line.SetLineSettings(tio);
}

std::uint8_t ReadOne(int fd) {
  std::uint8_t byte = 0;
  return ::read(fd, &byte, 1) == 1 ? byte : 0;
}

TEST(QtReadableWatch, CallsBackOnInputAndNotOnceStopped) {
  testing::EnsureQtApp();
  testing::PseudoTerminal line;
  ASSERT_TRUE(line.Ok() && MakeRaw(line));
  QtReadableWatch watch;
  std::vector<std::uint8_t> got;
  watch.Watch(line.NearFd(), [&] { got.push_back(ReadOne(line.NearFd())); });

  DrainEvents();
  EXPECT_TRUE(got.empty());  // nothing on the line, no call

  ASSERT_TRUE(line.Send({0x41}));
  ASSERT_TRUE(RunUntil([&] { return !got.empty(); }));
  DrainEvents();
  EXPECT_EQ(got, (std::vector<std::uint8_t>{0x41}));  // read, so not called again

  watch.Stop();
  ASSERT_TRUE(line.Send({0x42}));
  ASSERT_TRUE(InputReady(line.NearFd()));
  DrainEvents();
  EXPECT_EQ(got.size(), 1u);

  // Watching the same device again finds what waited meanwhile.
  watch.Watch(line.NearFd(), [&] { got.push_back(ReadOne(line.NearFd())); });
  ASSERT_TRUE(RunUntil([&] { return got.size() == 2; }));
  EXPECT_EQ(got.back(), 0x42);
}

// The poll cycle stops the watch in its handler and starts it again, on the same line or another.
TEST(QtReadableWatch, HandlerMayStopAndMoveTheWatch) {
  testing::EnsureQtApp();
  testing::PseudoTerminal first, second;
  ASSERT_TRUE(first.Ok() && second.Ok() && MakeRaw(first) && MakeRaw(second));
  QtReadableWatch watch;
  int firstCalls = 0, secondCalls = 0;
  watch.Watch(first.NearFd(), [&] {
    ++firstCalls;
    ReadOne(first.NearFd());
    watch.Stop();
    watch.Watch(second.NearFd(), [&] {
      ++secondCalls;
      ReadOne(second.NearFd());
    });
  });

  ASSERT_TRUE(first.Send({0x01}));
  ASSERT_TRUE(RunUntil([&] { return firstCalls == 1; }));
  ASSERT_TRUE(first.Send({0x02}));  // no longer watched
  ASSERT_TRUE(InputReady(first.NearFd()));
  ASSERT_TRUE(second.Send({0x03}));
  ASSERT_TRUE(RunUntil([&] { return secondCalls == 1; }));
  DrainEvents();
  EXPECT_EQ(firstCalls, 1);
  EXPECT_EQ(secondCalls, 1);
}

}  // namespace
}  // namespace tavro
