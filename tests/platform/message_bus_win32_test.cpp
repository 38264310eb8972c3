// The window-message bus on Windows: real top-level windows found by class, the owner learnt from
// the system, copy-data with the answer sent back from inside the handler, and a bound on a
// window that never answers.

#include <windows.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/message_bus.h"
#include "platform/settings_path.h"
#include "support/fakes.h"

namespace tavro {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A window of `className` made and served on a thread of its own, as another program's would be;
// a hung one is made but never served.
class WindowThread {
 public:
  WindowThread(const std::string& className, CopyDataProc proc, bool hung = false, bool visible = true) {
    std::promise<bool> made;
    auto result = made.get_future();
    m_thread = std::thread([&, className, hung, visible, proc = std::move(proc)]() mutable {
      auto window = OfferWindow(className, std::move(proc));
      if (window) window->SetVisible(visible);
      made.set_value(window != nullptr);
      while (!m_stop) {
        if (hung || !window) {
          ::Sleep(10);
        } else {
          window->Serve(std::chrono::milliseconds(10));
        }
      }
    });
    m_made = result.get();
  }
  ~WindowThread() {
    m_stop = true;
    m_thread.join();
  }
  bool Made() const { return m_made; }

 private:
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
  bool m_made = false;
};

TEST(Win32MessageBus, FindsWindowsOfOneClassAndTheirProgram) {
  WindowThread shown("TavroTestShown", {});
  WindowThread hidden("TavroTestShown", {}, false, false);
  WindowThread other("TavroTestOther", {});
  ASSERT_TRUE(shown.Made() && hidden.Made() && other.Made());
  auto bus = MakeMessageBus();

  const auto windows = bus->FindWindows("TavroTestShown");
  ASSERT_EQ(windows.size(), 2u);
  int visible = 0;
  for (WindowHandle window : windows) {
    EXPECT_TRUE(bus->IsWindow(window));
    visible += bus->IsWindowVisible(window) ? 1 : 0;
    const auto process = bus->ProcessOf(window);
    ASSERT_TRUE(process.has_value());
    EXPECT_EQ(process->pid, static_cast<int>(::GetCurrentProcessId()));
    EXPECT_EQ(process->executable, RunningExecutablePath());
  }
  EXPECT_EQ(visible, 1);
  EXPECT_TRUE(bus->FindWindows("TavroTestNobody").empty());
}

TEST(Win32MessageBus, TheAnswerSentFromInsideTheHandlerArrivesBeforeTheResult) {
  std::atomic<std::uint32_t> seenCode{0};
  std::string seenText;
  WindowThread peer("TavroTestPeer", [&](const CopyDataView& message, const ReplyToSender& reply) -> std::int64_t {
    seenCode = message.code;
    seenText.assign(message.bytes.begin(), message.bytes.end());
    const Bytes answer = BytesOf("14.074");
    return reply(0, answer) ? 7 : -1;
  });
  ASSERT_TRUE(peer.Made());
  auto bus = MakeMessageBus();
  const auto windows = bus->FindWindows("TavroTestPeer");
  ASSERT_EQ(windows.size(), 1u);

  std::vector<std::string> replies;
  const Bytes question = BytesOf("ask");
  const std::int64_t result = bus->SendCopyData(windows[0], 0x10006A, question, [&](const CopyDataView& reply) {
    replies.emplace_back(reply.bytes.begin(), reply.bytes.end());
  });
  EXPECT_EQ(result, 7);
  EXPECT_EQ(seenCode, 0x10006Au);
  EXPECT_EQ(seenText, "ask");
  EXPECT_EQ(replies, std::vector<std::string>{"14.074"});

  // Without a handler for answers the result still comes back.
  EXPECT_EQ(bus->SendCopyData(windows[0], 1, {}, {}), 7);
}

TEST(Win32MessageBus, AWindowThatMissesTheBoundGivesNothingAndIsLeftAloneForThePenalty) {
  // Busy far beyond the bound the first time, prompt afterwards.
  std::atomic<int> handled{0};
  WindowThread slow("TavroTestSlow", [&](const CopyDataView&, const ReplyToSender&) -> std::int64_t {
    if (handled++ == 0) ::Sleep(400);
    return 5;
  });
  WindowThread hung("TavroTestHung", [](const CopyDataView&, const ReplyToSender&) -> std::int64_t { return 1; },
                    true);
  ASSERT_TRUE(slow.Made() && hung.Made());
  testing::FakeClock clock;
  MessageBusOptions options;
  options.replyBound = std::chrono::milliseconds(50);
  options.penalty = std::chrono::seconds(5);
  options.clock = &clock;
  auto bus = MakeMessageBus(options);
  const auto slowWindows = bus->FindWindows("TavroTestSlow");
  const auto hungWindows = bus->FindWindows("TavroTestHung");
  ASSERT_EQ(slowWindows.size(), 1u);
  ASSERT_EQ(hungWindows.size(), 1u);

  EXPECT_EQ(bus->SendCopyData(hungWindows[0], 1, {}, {}), 0);
  EXPECT_EQ(bus->SendCopyData(slowWindows[0], 1, {}, {}), 0);
  ::Sleep(500);  // the window is free again, but its penalty runs on the bus's clock
  EXPECT_EQ(bus->SendCopyData(slowWindows[0], 1, {}, {}), 0);
  EXPECT_EQ(handled, 1);
  clock.Advance(std::chrono::seconds(6));
  EXPECT_EQ(bus->SendCopyData(slowWindows[0], 1, {}, {}), 5);
  EXPECT_EQ(handled, 2);
}

}  // namespace
}  // namespace tavro
