// The local message bus on real Unix sockets: finding windows by class, the process learnt from
// the kernel, copy-data with the window's replies delivered before its result, and what happens
// with windows that hang, vanish, talk garbage, or belong to another user.

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/message_bus.h"
#include "platform/message_bus_frames.h"
#include "scratch_folder.h"
#include "support/fakes.h"

namespace tavro::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Bytes = std::vector<std::uint8_t>;

constexpr uid_t kNobody = 65534;
// Only reached when a bound is broken: a call that hangs would otherwise stop the suite.
constexpr auto kNeverThisLong = 10s;

std::span<const std::uint8_t> AsBytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string Text(const CopyDataView& m) { return std::string(m.bytes.begin(), m.bytes.end()); }

std::string SelfExecutable() {
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// A window served on a thread of its own until the end of the test.
class ServedWindow {
 public:
  ServedWindow(const std::string& className, CopyDataProc proc, const MessageBusOptions& options) {
    window = OfferWindow(className, std::move(proc), options, &why);
    if (window) m_thread = std::thread([this] {
        while (!m_stop) window->Serve(10ms);
      });
  }
  ~ServedWindow() { Stop(); }
  void Stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    window.reset();
  }
  std::unique_ptr<IOfferedWindow> window;
  std::string why;

 private:
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

// A socket in a class folder whose far end the test scripts byte by byte.
class RawWindow {
 public:
  // `greeting` is sent as soon as a sender connects, before any request.
  RawWindow(const std::string& classFolder, Bytes answer, bool closeAfter = true, Bytes greeting = {}) {
    ::mkdir(classFolder.c_str(), 0700);
    path = classFolder + "/raw";
    m_listen = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    bound = ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(m_listen, 4) == 0;
    m_thread = std::thread([this, answer = std::move(answer), closeAfter, greeting = std::move(greeting)] {
      const int fd = ::accept(m_listen, nullptr, nullptr);
      if (fd < 0) return;
      if (!greeting.empty()) {
        [[maybe_unused]] auto n = ::send(fd, greeting.data(), greeting.size(), MSG_NOSIGNAL);
        std::lock_guard lock(m_mutex);
        m_greeted = true;
        m_wake.notify_all();
      }
      std::uint8_t request[256];
      if (::recv(fd, request, sizeof request, 0) > 0) received = true;
      if (!answer.empty()) [[maybe_unused]] auto n = ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
      if (!closeAfter) {
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [this] { return m_done; });
      }
      ::close(fd);
    });
  }
  ~RawWindow() {
    {
      std::lock_guard lock(m_mutex);
      m_done = true;
    }
    m_wake.notify_all();
    ::shutdown(m_listen, SHUT_RDWR);
    if (m_thread.joinable()) m_thread.join();
    ::close(m_listen);
  }
  bool WaitGreeted() {
    std::unique_lock lock(m_mutex);
    return m_wake.wait_for(lock, kNeverThisLong, [this] { return m_greeted; });
  }

  std::string path;
  bool bound = false;
  std::atomic<bool> received{false};

 private:
  int m_listen = -1;
  std::thread m_thread;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_done = false;
  bool m_greeted = false;
};

class MessageBusTest : public ::testing::Test {
 protected:
  MessageBusTest() {
    options.folder = scratch.File("bus");
    options.clock = &clock;
    // A served window answers once its thread gets to run, which on a busy machine may take longer
    // than the program's own bounds; only the tests of those bounds set them, and with margins.
    options.replyBound = kNeverThisLong;
    options.roundBound = kNeverThisLong;
    CheckBusFolder(options.folder, true);
    bus = MakeMessageBus(options);
  }

  std::string ClassFolder(const std::string& className) const { return options.folder + "/" + className; }

  ScratchFolder scratch;
  FakeClock clock;
  MessageBusOptions options;
  std::unique_ptr<IMessageBus> bus;
};

TEST_F(MessageBusTest, CopyDataRepliesArriveBeforeTheResult) {
  std::vector<std::string> received;
  ServedWindow served("TThwin",
                      [&](const CopyDataView& m, const ReplyToSender& reply) -> std::int64_t {
                        received.push_back(std::to_string(m.code) + ":" + Text(m));
                        EXPECT_TRUE(reply(5, AsBytes("first")));
                        EXPECT_TRUE(reply(6, AsBytes("second")));
                        return 42;
                      },
                      options);
  ASSERT_TRUE(served.window) << served.why;

  const auto windows = bus->FindWindows("TThwin");
  ASSERT_EQ(windows.size(), 1u);
  const auto process = bus->ProcessOf(windows[0]);
  ASSERT_TRUE(process.has_value());
  EXPECT_EQ(process->pid, ::getpid());
  EXPECT_EQ(process->executable, SelfExecutable());
  EXPECT_TRUE(bus->IsWindow(windows[0]));
  EXPECT_TRUE(bus->IsWindowVisible(windows[0]));

  std::vector<std::string> events;
  const auto result = bus->SendCopyData(windows[0], 0x10006B, AsBytes("hello"), [&](const CopyDataView& m) {
    events.push_back(std::to_string(m.code) + ":" + Text(m));
  });
  events.push_back("result " + std::to_string(result));
  EXPECT_THAT(events, ElementsAre("5:first", "6:second", "result 42"));
  // The same connection carries the next message too, an empty one.
  EXPECT_EQ(bus->SendCopyData(windows[0], 1, {}, {}), 42);
  served.Stop();
  EXPECT_THAT(received, ElementsAre(std::to_string(0x10006B) + ":hello", "1:"));
}

TEST_F(MessageBusTest, FindsOnlyTheClassAskedForAndEndsEarlierHandles) {
  ServedWindow a("TThwin", {}, options);
  ServedWindow b("KMWpcOperateClass", {}, options);
  ServedWindow c("TThwin", {}, options);
  const auto first = bus->FindWindows("TThwin");
  EXPECT_EQ(first.size(), 2u);
  EXPECT_EQ(bus->FindWindows("KMWpcOperateClass").size(), 1u);
  EXPECT_THAT(bus->FindWindows("Other"), IsEmpty());
  const auto second = bus->FindWindows("TThwin");
  ASSERT_EQ(second.size(), 2u);
  EXPECT_NE(second[0], first[0]);
  EXPECT_FALSE(bus->IsWindow(first[0]));
  EXPECT_TRUE(bus->IsWindow(second[0]));
}

TEST_F(MessageBusTest, ClassNamesThatCouldLeaveTheFolderAreRefused) {
  for (const char* name : {"", "..", "../x", "a/b", ".hidden", "a b"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(IsBusClassName(name));
    EXPECT_EQ(OfferWindow(name, {}, options), nullptr);
    EXPECT_THAT(bus->FindWindows(name), IsEmpty());
  }
  EXPECT_TRUE(IsBusClassName("KMWpcOperateClass"));
}

TEST_F(MessageBusTest, HiddenWindowExistsButIsNotVisible) {
  ServedWindow served("TThwin", {}, options);
  served.window->SetVisible(false);
  const auto windows = bus->FindWindows("TThwin");
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_TRUE(bus->IsWindow(windows[0]));
  EXPECT_FALSE(bus->IsWindowVisible(windows[0]));
}

TEST_F(MessageBusTest, ClosedWindowIsGoneAndLeavesNoSocket) {
  auto served = std::make_unique<ServedWindow>("TThwin", CopyDataProc{}, options);
  const auto windows = bus->FindWindows("TThwin");
  ASSERT_EQ(windows.size(), 1u);
  ASSERT_TRUE(bus->IsWindow(windows[0]));
  served.reset();
  EXPECT_FALSE(bus->IsWindow(windows[0]));
  EXPECT_EQ(bus->SendCopyData(windows[0], 1, AsBytes("x"), {}), 0);
  EXPECT_THAT(bus->FindWindows("TThwin"), IsEmpty());
  EXPECT_TRUE(std::filesystem::is_empty(ClassFolder("TThwin")));
}

TEST_F(MessageBusTest, SocketLeftByADeadProgramIsSkippedAndRemoved) {
  {
    RawWindow raw(ClassFolder("TThwin"), {});
    ASSERT_TRUE(raw.bound);
  }  // closed without removing its socket, as a crash leaves it
  const auto windows = bus->FindWindows("TThwin");
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_FALSE(bus->ProcessOf(windows[0]).has_value());
  EXPECT_FALSE(bus->IsWindow(windows[0]));
  EXPECT_THAT(bus->FindWindows("TThwin"), IsEmpty());
}

TEST_F(MessageBusTest, HungWindowCostsOneBoundedWaitThenIsLeftAloneForAWhile) {
  options.replyBound = 250ms;
  bus = MakeMessageBus(options);
  std::mutex mutex;
  std::condition_variable release;
  bool released = false;
  std::atomic<int> calls{0};
  ServedWindow served("TThwin",
                      [&](const CopyDataView&, const ReplyToSender&) -> std::int64_t {
                        ++calls;
                        std::unique_lock lock(mutex);
                        release.wait(lock, [&] { return released; });
                        return 1;
                      },
                      options);
  const auto windows = bus->FindWindows("TThwin");
  ASSERT_EQ(windows.size(), 1u);
  ASSERT_TRUE(bus->IsWindowVisible(windows[0]));

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(bus->SendCopyData(windows[0], 1, AsBytes("x"), {}), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, kNeverThisLong);
  EXPECT_FALSE(bus->IsWindow(windows[0]));
  EXPECT_THAT(bus->FindWindows("TThwin"), IsEmpty());
  clock.Advance(options.penalty - 1ms);
  EXPECT_THAT(bus->FindWindows("TThwin"), IsEmpty());
  clock.Advance(1ms);
  EXPECT_EQ(bus->FindWindows("TThwin").size(), 1u);
  EXPECT_EQ(calls.load(), 1);
  {
    std::lock_guard lock(mutex);
    released = true;
  }
  release.notify_all();
}

// Many silent windows, each of its own program, would otherwise cost a bound each every time
// their penalty ran out. A window is not asked again until it has answered what it was asked; once
// that answer is in, it is as good as before.
TEST_F(MessageBusTest, SilentWindowCostsOneWaitUntilItAnswersAndIsThenAskedAgain) {
  options.replyBound = 250ms;
  bus = MakeMessageBus(options);
  std::mutex mutex;
  std::condition_variable release;
  bool released = false;
  std::atomic<int> calls{0};
  ServedWindow served("KMWpcOperateClass",
                      [&](const CopyDataView&, const ReplyToSender&) -> std::int64_t {
                        if (calls++ == 0) {
                          std::unique_lock lock(mutex);
                          release.wait(lock, [&] { return released; });
                        }
                        return 7;
                      },
                      options);
  auto windows = bus->FindWindows("KMWpcOperateClass");
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(bus->SendCopyData(windows[0], 1234, AsBytes("USB 14.074000"), {}), 0);  // the one wait

  // Its penalty over, it is found again but not sent anything while its answer is owed: a second
  // message would have reached it (and been handled after the first) had it been sent.
  for (int round = 0; round < 3; ++round) {
    clock.Advance(options.penalty);
    windows = bus->FindWindows("KMWpcOperateClass");
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(bus->SendCopyData(windows[0], 1234, AsBytes("USB 14.075000"), {}), 0);
  }
  {
    std::lock_guard lock(mutex);
    released = true;
  }
  release.notify_all();

  // Once the late answer has come in, the window is asked again on the connection it answered on.
  std::int64_t result = 0;
  const auto giveUp = std::chrono::steady_clock::now() + kNeverThisLong;
  while (result == 0 && std::chrono::steady_clock::now() < giveUp) {
    clock.Advance(options.penalty);
    windows = bus->FindWindows("KMWpcOperateClass");
    if (windows.size() == 1) result = bus->SendCopyData(windows[0], 1234, AsBytes("USB 14.076000"), {});
    if (result == 0) std::this_thread::yield();
  }
  EXPECT_EQ(result, 7);
  EXPECT_EQ(calls.load(), 2);
}

TEST_F(MessageBusTest, ExchangesOfOneRoundShareOneBoundAndAnOverrunLeavesTheWholeProcessAlone) {
  // Every message is answered well inside the bound of one message; the second of a round is not
  // inside what the first left of the round's bound. The window takes its time with sleeps, as a
  // slow program does: a slower machine only makes the second later, and the first has half the
  // round to spare.
  // Two seconds, so what the round leaves to spare (two fifths of it) outlasts a loaded machine's
  // scheduling delays.
  constexpr auto kRound = 2000ms;
  options.replyBound = kNeverThisLong;
  options.roundBound = kRound;
  bus = MakeMessageBus(options);
  const std::vector<std::chrono::milliseconds> takes = {kRound / 2, kRound * 3 / 4, kRound * 3 / 5, kRound * 3 / 5};
  std::atomic<int> calls{0};
  std::mutex mutex;
  std::condition_variable handled;
  int finished = 0;
  ServedWindow slow("TThwin",
                    [&](const CopyDataView&, const ReplyToSender&) -> std::int64_t {
                      const auto call = static_cast<std::size_t>(calls++);
                      std::this_thread::sleep_for(takes.at(std::min(call, takes.size() - 1)));
                      std::lock_guard lock(mutex);
                      ++finished;
                      handled.notify_all();
                      return 1;
                    },
                    options);
  auto windows = bus->FindWindows("TThwin");
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(bus->SendCopyData(windows[0], 1, AsBytes("a"), {}), 1);
  // Three quarters of the round would fit a round of its own, not the half the first one left.
  EXPECT_EQ(bus->SendCopyData(windows[0], 1, AsBytes("b"), {}), 0);
  EXPECT_THAT(bus->FindWindows("TThwin"), IsEmpty());

  // Another window of the same program is not asked either: it could be one of many.
  ServedWindow sibling("TThwin", [](const CopyDataView&, const ReplyToSender&) -> std::int64_t { return 7; },
                       options);
  windows = bus->FindWindows("TThwin");
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_FALSE(bus->IsWindow(windows[0]));

  // After the penalty every round starts with the whole bound again: two rounds in a row each
  // take three fifths of it, which only a fresh bound holds. The window first ends the message it
  // was given up on, so the rounds measure only their own.
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(handled.wait_for(lock, kNeverThisLong, [&] { return finished == 2; }));
  }
  clock.Advance(options.penalty);
  for (int round = 0; round < 2; ++round) {
    windows = bus->FindWindows("TThwin");
    ASSERT_EQ(windows.size(), 2u);
    for (WindowHandle window : windows) EXPECT_NE(bus->SendCopyData(window, 1, AsBytes("d"), {}), 0);
  }
  EXPECT_EQ(calls.load(), 4);
}

TEST_F(MessageBusTest, WindowThatNeverServesIsNotVisible) {
  options.replyBound = 250ms;
  bus = MakeMessageBus(options);
  auto window = OfferWindow("TThwin", {}, options);
  ASSERT_TRUE(window);
  const auto windows = bus->FindWindows("TThwin");
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_FALSE(bus->IsWindowVisible(windows[0]));
  EXPECT_THAT(bus->FindWindows("TThwin"), IsEmpty());
}

TEST_F(MessageBusTest, BrokenOrVanishingWindowsGiveNothing) {
  Bytes partial = bus::BuildCopyData(0, AsBytes("14.074"));
  partial.resize(partial.size() - 2);
  Bytes repliesThenDies = bus::BuildCopyData(0, AsBytes("USB"));
  Bytes oversizedReply = {0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0, 0};
  Bytes queryBack = bus::BuildVisibleQuery();
  struct Case {
    const char* name;
    Bytes answer;
    bool penalised;  // garbage is a broken peer; a peer that died is just gone
    std::vector<std::string> replies;
  };
  const std::vector<Case> cases = {
      {"DiesWithoutAnswer", {}, false, {}},
      {"DiesMidFrame", partial, false, {}},
      {"DiesAfterAReply", repliesThenDies, false, {"USB"}},
      {"Garbage", Bytes{'G', 'A', 'R', 'B', 'A', 'G', 'E', '!', '!'}, true, {}},
      {"OversizedFrame", oversizedReply, true, {}},
      {"AsksUsBack", queryBack, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clock.Advance(options.penalty);  // whatever the previous case earned is over
    RawWindow raw(ClassFolder("TThwin"), c.answer);
    ASSERT_TRUE(raw.bound);
    const auto windows = bus->FindWindows("TThwin");
    ASSERT_EQ(windows.size(), 1u);
    std::vector<std::string> replies;
    EXPECT_EQ(bus->SendCopyData(windows[0], 1, AsBytes("x"),
                                [&](const CopyDataView& m) { replies.push_back(Text(m)); }),
              0);
    EXPECT_EQ(replies, c.replies);
    EXPECT_FALSE(bus->IsWindow(windows[0]));
    EXPECT_EQ(bus->FindWindows("TThwin").empty(), c.penalised);
    ::unlink(raw.path.c_str());
  }
}

TEST_F(MessageBusTest, WindowThatTalksUnaskedIsNotAWindow) {
  // A result sent ahead of any request must not pass for the answer to the next one.
  RawWindow raw(ClassFolder("TThwin"), bus::BuildResult(1), true, bus::BuildResult(1));
  ASSERT_TRUE(raw.bound);
  const auto windows = bus->FindWindows("TThwin");
  ASSERT_EQ(windows.size(), 1u);
  ASSERT_TRUE(bus->ProcessOf(windows[0]).has_value());
  ASSERT_TRUE(raw.WaitGreeted());
  EXPECT_FALSE(bus->IsWindow(windows[0]));
  EXPECT_EQ(bus->SendCopyData(windows[0], 1, AsBytes("x"), {}), 0);
  EXPECT_THAT(bus->FindWindows("TThwin"), IsEmpty());
}

// --- The runtime folder --------------------------------------------------------------------------

TEST_F(MessageBusTest, RuntimeFolderMustBePrivateToUs) {
  struct Case {
    const char* name;
    std::function<std::string()> make;
    bool fit;
  };
  const std::vector<Case> cases = {
      {"MadeWhenMissing", [&] { return scratch.File("fresh"); }, true},
      {"OpenToTheGroup",
       [&] {
         ::mkdir(scratch.File("group").c_str(), 0750);
         return scratch.File("group");
       },
       false},
      {"WritableByAll",
       [&] {
         ::mkdir(scratch.File("all").c_str(), 0700);
         ::chmod(scratch.File("all").c_str(), 0777);
         return scratch.File("all");
       },
       false},
      {"Link",
       [&] {
         ::mkdir(scratch.File("real").c_str(), 0700);
         ::symlink(scratch.File("real").c_str(), scratch.File("link").c_str());
         return scratch.File("link");
       },
       false},
      {"File",
       [&] {
         std::ofstream(scratch.File("file")) << "x";
         return scratch.File("file");
       },
       false},
      {"Relative", [] { return std::string("relative/bus"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = c.make();
    std::string why;
    EXPECT_EQ(CheckBusFolder(folder, true, &why), c.fit) << why;
    if (c.fit) {
      struct stat st {};
      ASSERT_EQ(::stat(folder.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0700u);
    } else {
      EXPECT_FALSE(why.empty());
      MessageBusOptions there = options;
      there.folder = folder;
      EXPECT_EQ(OfferWindow("TThwin", {}, there), nullptr);
    }
  }
}

TEST_F(MessageBusTest, FolderOpenedLaterIsNoLongerUsed) {
  ServedWindow served("TThwin", [](const CopyDataView&, const ReplyToSender&) -> std::int64_t { return 1; },
                      options);
  ASSERT_EQ(bus->FindWindows("TThwin").size(), 1u);
  ::chmod(options.folder.c_str(), 0733);
  EXPECT_THAT(bus->FindWindows("TThwin"), IsEmpty());
  ::chmod(options.folder.c_str(), 0700);
  ::chmod(ClassFolder("TThwin").c_str(), 0770);
  EXPECT_THAT(bus->FindWindows("TThwin"), IsEmpty());
  ::chmod(ClassFolder("TThwin").c_str(), 0700);
  EXPECT_EQ(bus->FindWindows("TThwin").size(), 1u);
}

TEST_F(MessageBusTest, RuntimeDirectoryOfTheSessionIsHeldToTheSameRule) {
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  const std::string previous = saved ? saved : "";
  const std::string runtime = scratch.File("run");
  ::mkdir(runtime.c_str(), 0700);
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  EXPECT_EQ(DefaultBusFolder(), runtime + "/tavro-bus");
  EXPECT_TRUE(CheckBusFolder(DefaultBusFolder(), true));
  ::chmod(runtime.c_str(), 0755);
  EXPECT_FALSE(CheckBusFolder(DefaultBusFolder(), false));
  if (saved) ::setenv("XDG_RUNTIME_DIR", previous.c_str(), 1);
  else ::unsetenv("XDG_RUNTIME_DIR");
}

// --- Other users (needs root to arrange) --------------------------------------------------------

// Runs `body` in a child process; true when it exited with status 0.
bool InChild(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) _exit(body());
  int status = 0;
  return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(MessageBusTest, WindowOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to listen as another user";
  ASSERT_TRUE(CheckBusFolder(options.folder, true));
  ::mkdir(ClassFolder("TThwin").c_str(), 0700);
  int ready[2], finish[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(finish), 0);
  const std::string path = ClassFolder("TThwin") + "/other";
  const pid_t child = ::fork();
  if (child == 0) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // Bound as us, so the file passes; listening as somebody else, so the kernel names them.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(1);
    if (::setresuid(kNobody, kNobody, kNobody) != 0 || ::listen(fd, 4) != 0) _exit(1);
    [[maybe_unused]] auto n = ::write(ready[1], "r", 1);
    char c;
    [[maybe_unused]] auto m = ::read(finish[0], &c, 1);
    _exit(0);
  }
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  const auto windows = bus->FindWindows("TThwin");
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_FALSE(bus->ProcessOf(windows[0]).has_value());
  EXPECT_FALSE(bus->IsWindow(windows[0]));
  EXPECT_EQ(bus->SendCopyData(windows[0], 1, AsBytes("x"), {}), 0);
  [[maybe_unused]] auto n = ::write(finish[1], "f", 1);
  ::waitpid(child, nullptr, 0);
  for (int fd : {ready[0], ready[1], finish[0], finish[1]}) ::close(fd);

  // A socket file that another user owns is not even looked at.
  ServedWindow served("TThwin", {}, options);
  ::unlink(path.c_str());
  const auto ours = bus->FindWindows("TThwin");
  ASSERT_EQ(ours.size(), 1u);
  for (const auto& entry : std::filesystem::directory_iterator(ClassFolder("TThwin")))
    ASSERT_EQ(::lchown(entry.path().c_str(), kNobody, kNobody), 0);
  EXPECT_THAT(bus->FindWindows("TThwin"), IsEmpty());
}

TEST_F(MessageBusTest, SenderOfAnotherUserIsTurnedAway) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to send as another user";
  std::atomic<int> calls{0};
  ServedWindow served("TThwin",
                      [&](const CopyDataView&, const ReplyToSender&) -> std::int64_t {
                        ++calls;
                        return 1;
                      },
                      options);
  ASSERT_TRUE(served.window);
  // Let the other user reach the socket at all; the window itself must still say no.
  for (const std::string& folder : {scratch.Path(), options.folder, ClassFolder("TThwin")})
    ::chmod(folder.c_str(), 0711);
  std::string socketPath;
  for (const auto& entry : std::filesystem::directory_iterator(ClassFolder("TThwin"))) socketPath = entry.path();
  ::chmod(socketPath.c_str(), 0666);

  const bool turnedAway = InChild([&] {
    if (::setresuid(kNobody, kNobody, kNobody) != 0) return 2;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 3;
    const Bytes request = bus::BuildCopyData(1, AsBytes("x"));
    [[maybe_unused]] auto sent = ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::uint8_t answer[64];
    timeval wait{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    // Closed without a word; with our request unread, the kernel reports a reset.
    const ssize_t n = ::recv(fd, answer, sizeof answer, 0);
    return n == 0 || (n < 0 && errno == ECONNRESET) ? 0 : 4;
  });
  EXPECT_TRUE(turnedAway);
  EXPECT_EQ(calls.load(), 0);
}

}  // namespace
}  // namespace tavro::testing
