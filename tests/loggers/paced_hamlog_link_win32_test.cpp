// The paced HAMLOG link on real Windows messages: its worker sends WM_COPYDATA and waits there,
// HAMLOG's answer comes back to the worker's own window from inside HAMLOG's handler, and the
// caller's thread is never the one that waits.

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "loggers/paced_hamlog_link.h"
#include "platform/message_bus.h"
#include "platform/settings_path.h"

namespace tavro {
namespace {

using namespace std::chrono_literals;

constexpr auto kNeverThisLong = 20s;

// A HAMLOG of this program's folder, answering every message 200 ms late on a thread of its own.
class SlowHamlog {
 public:
  SlowHamlog() {
    std::promise<bool> made;
    auto result = made.get_future();
    m_thread = std::thread([&] {
      auto window = OfferWindow("TThwin", [this](const CopyDataView& m, const ReplyToSender& reply) -> std::int64_t {
        ::Sleep(200);
        std::unique_lock lock(m_mutex);
        const std::string text(m.bytes.begin(), m.bytes.end());
        if (m.code == 0x10006A || m.code == 0x10006B) {
          const std::string answer = m.code == 0x10006A ? m_freq : "USB";
          if (m.code == 0x10006A) m_received.push_back("ask-freq");
          m_changed.notify_all();
          lock.unlock();
          return reply(0, {reinterpret_cast<const std::uint8_t*>(answer.data()), answer.size()}) ? 1 : 0;
        }
        if (m.code == 0x100006) m_freq = text;
        m_received.push_back(std::to_string(m.code) + " " + text);
        m_changed.notify_all();
        return 1;
      });
      if (window) window->SetVisible(true);
      made.set_value(window != nullptr);
      while (window && !m_stop) window->Serve(10ms);
    });
    m_made = result.get();
  }
  ~SlowHamlog() {
    m_stop = true;
    m_thread.join();
  }
  bool Made() const { return m_made; }
  // Waits until `line` was received, after `after` when that is given.
  bool WaitFor(const std::string& line, const std::string& after = {}) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, kNeverThisLong, [&] {
      auto from = m_received.begin();
      if (!after.empty()) from = std::find(m_received.begin(), m_received.end(), after);
      return from != m_received.end() && std::find(from, m_received.end(), line) != m_received.end();
    });
  }
  void Type(const std::string& freq) {
    std::lock_guard lock(m_mutex);
    m_freq = freq;
  }

 private:
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
  bool m_made = false;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::string m_freq = "7.074";
  std::vector<std::string> m_received;
};

TEST(PacedHamlogLinkWin32, TheWorkerWaitsForHamlogAndItsAnswersReachIt) {
  SlowHamlog hamlog;
  ASSERT_TRUE(hamlog.Made());
  auto bus = MakeMessageBus(PacedLoggerBusOptions());
  HamlogGroup group;
  group.use = group.read = true;
  group.folder = FolderOf(RunningExecutablePath());
  PacedHamlogLink link(*bus, RealClock());
  link.Attach(&group);

  std::string freq = "14.100000";
  link.WriteHamlog(freq, "USB");
  std::string read, mode;
  link.ReadHamlog(read, mode);  // asked for while the write is under way: it follows the write
  const std::string setFreq = std::to_string(0x100006) + " 14.100000";
  ASSERT_TRUE(hamlog.WaitFor(setFreq));
  // That reading is HAMLOG's echo of the write; the operator types a frequency after it, which a
  // later reading hands over.
  ASSERT_TRUE(hamlog.WaitFor("ask-freq", setFreq));
  hamlog.Type("21.0");
  const auto giveUp = std::chrono::steady_clock::now() + kNeverThisLong;
  while (read != "21.000000" && std::chrono::steady_clock::now() < giveUp) {
    link.ReadHamlog(read, mode);
    std::this_thread::sleep_for(5ms);  // the poll cycle's pace
  }
  EXPECT_EQ(read, "21.000000");
  EXPECT_EQ(mode, "USB");
  link.Attach(nullptr);
}

}  // namespace
}  // namespace tavro
