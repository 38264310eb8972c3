#pragma once
// HAMLOG and KMWpc kept in step without the relay ever waiting for them. The poll cycle's calls
// return at once: a write or a KMWpc update is noted (a newer one replaces one not yet sent), a
// reading is asked for and the last one finished is handed over. The exchanges themselves run one
// at a time on a worker of this link's own, at whatever pace the logger answers, so a slow HAMLOG
// is read and written less often and always with the latest value, and a hung one holds up only
// itself. On Windows this is where a send to HAMLOG waits for its answer, as the system's
// copy-data can only be sent and waited for.
//
// What a reading gives is judged here, where the order of the exchanges is known:
//   - a reading begun before a write was asked for describes HAMLOG before that write: dropped;
//   - the first reading after a write reaches HAMLOG is HAMLOG's own spelling of what it was
//     sent (the echo): taken as what HAMLOG now holds, not handed over;
//   - after that, a reading is handed over when it differs from the one before (the operator
//     changed the log);
//   - when HAMLOG comes back (it was not found, hidden, or left alone after a hang) and the link
//     knows the present state, HAMLOG is first written that state, and read from then on.
// The operator is told once when HAMLOG answers slowly and once when it answers promptly again.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "loggers/hamlog_link.h"
#include "platform/clock.h"
#include "platform/message_bus.h"
#include "riglink/link_seams.h"
#include "riglink/poll_cycle.h"

namespace tavro {

inline constexpr std::string_view kHamlogSlowNotice = "HAMLOG answers slowly: it is read and written as often as it can take";
inline constexpr std::string_view kHamlogWellNotice = "HAMLOG answers promptly again";

// The bounds of the bus the worker uses: waits that hold only the worker, so a logger that takes
// a fifth of a second per answer is still waited for, and a hung one is given up on in a second.
MessageBusOptions PacedLoggerBusOptions();

class PacedHamlogLink final : public IHamlogLink {
 public:
  struct Options {
    // A message answered slower than this counts as slow, and so does one left unanswered.
    std::chrono::milliseconds slowMessage{20};
    int slowAfter = 3;    // exchanges in a row that were slow before the operator is told
    // One exchange this long (HAMLOG kept it waiting to the bus's bound, or near it) is told at once.
    std::chrono::milliseconds stalled{900};
    int promptAfter = 10;  // exchanges in a row that were prompt before the operator is told again
    // Off: no worker runs; RunJobs runs what is waiting, on the caller's thread (for tests).
    bool worker = true;
  };
  using LogOption = HamlogLink::LogOption;
  using NoticeListener = std::function<void(const std::string& text)>;

  // `bus` and `clock` must outlive the link; the bus is used only by the worker from here on.
  PacedHamlogLink(IMessageBus& bus, IClock& clock, Options options);
  PacedHamlogLink(IMessageBus& bus, IClock& clock) : PacedHamlogLink(bus, clock, Options{}) {}
  // Waits for the exchange under way, which its bus bounds, and ends the worker.
  ~PacedHamlogLink() override;
  PacedHamlogLink(const PacedHamlogLink&) = delete;
  PacedHamlogLink& operator=(const PacedHamlogLink&) = delete;

  // As HamlogLink; the group and the option are read on each call of the poll cycle and handed
  // to the worker, which never reads the page's own.
  void Attach(const HamlogGroup* group);
  void SetLogOption(LogOption option);
  // Told on the thread that calls the poll cycle's operations, during one of them.
  void SetNoticeListener(NoticeListener listener);

  void ReadHamlog(std::string& freq, std::string& mode) override;
  void WriteHamlog(std::string& freq, const std::string& mode) override;
  void UpdateKMWpc(const std::string& freq, const std::string& mode) override;

  // Without a worker: runs the waiting exchanges; the number run.
  int RunJobs();
  // Whether HAMLOG is being told it answers slowly.
  bool Slow() const;

 private:
  struct Value {
    std::string freq;
    std::string mode;
    bool operator==(const Value&) const = default;
  };
  enum class JobKind { None, Write, Kmwpc, Read };
  struct Job {
    JobKind kind = JobKind::None;
    Value value;
    std::uint64_t writesAsked = 0;  // writes asked for when the job was taken
    HamlogGroup group;
    bool logOption = true;
  };

  // The page's settings, copied for the worker. Called with the lock held.
  void TakeSettings();
  // Called with the lock held: the next exchange to run, JobKind::None when there is none.
  Job NextJob();
  // Runs one exchange with the lock released, then judges what came of it.
  void Run(Job job, std::unique_lock<std::mutex>& lock);
  void JudgeReading(const Job& job, HamlogLink::ReadResult result, const Value& reading);
  void JudgePace(int messages, std::chrono::steady_clock::duration took);
  void TellNotices();
  void WorkerLoop();

  HamlogLink m_wire;  // the exchanges themselves; used by the worker only
  HamlogGroup m_wireGroup;
  bool m_wireLogOption = true;
  IClock& m_clock;
  Options m_options;

  // Read and written on the poll cycle's thread only.
  const HamlogGroup* m_group = nullptr;
  LogOption m_logOption;
  NoticeListener m_listener;

  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  HamlogGroup m_settings;  // the page's settings as last seen
  bool m_logOptionOn = true;
  bool m_attached = false;
  std::optional<Value> m_write;    // to be written to HAMLOG
  std::optional<Value> m_kmwpc;    // to be sent to KMWpc
  std::optional<Value> m_present;  // what the link relayed last, as HAMLOG should hold it
  bool m_readAsked = false;
  std::uint64_t m_writesAsked = 0;
  std::optional<Value> m_reading;   // a change in HAMLOG, not yet handed over
  std::optional<Value> m_previous;  // the last reading HAMLOG gave
  bool m_echoNext = false;          // the next reading is HAMLOG's echo of a write
  bool m_there = false;            // HAMLOG was there at the last exchange
  int m_slowRun = 0;
  int m_promptRun = 0;
  bool m_slow = false;
  std::vector<std::string> m_notices;
  bool m_stop = false;
  std::thread m_worker;
};

}  // namespace tavro
