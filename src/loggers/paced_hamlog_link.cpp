/*
 * Puts a mutex-guarded mailbox between the poll cycle and the window-message exchanges. Poll calls
 * copy the settings, store or replace waiting values and wake the worker; NextJob takes one job
 * out under the lock, Run performs it unlocked, and the judging methods turn the result into a
 * reading to hand over, a repeated write or a notice. Results return only through this shared
 * state, which a later ReadHamlog or WriteHamlog picks up on the poll thread. Each job carries the
 * m_writesAsked count from when it was taken, so a write asked for meanwhile shows.
 */
#include "loggers/paced_hamlog_link.h"

#include <algorithm>
#include <utility>

#include "protocols/number_text.h"

namespace tavro {

MessageBusOptions PacedLoggerBusOptions() {
  MessageBusOptions options;
  options.replyBound = std::chrono::milliseconds(1000);
  // A reading is a search and four exchanges, two of them answered by the program itself.
  options.roundBound = std::chrono::milliseconds(2000);
  return options;
}

PacedHamlogLink::PacedHamlogLink(IMessageBus& bus, IClock& clock, Options options)
    : m_wire(bus), m_clock(clock), m_options(options) {
  m_wire.Attach(&m_wireGroup);
  m_wire.SetLogOption([this] { return m_wireLogOption; });
  // The thread starts last because WorkerLoop at once uses the mutex, the wire and the settings,
  // which must be set up by then.
  if (m_options.worker) m_worker = std::thread([this] { WorkerLoop(); });
}

PacedHamlogLink::~PacedHamlogLink() {
  {
    std::lock_guard lock(m_mutex);
    // Set under the lock, so the worker cannot miss it between testing m_stop and starting to
    // wait; otherwise the join could hang.
    m_stop = true;
  }
  m_wake.notify_all();
  if (m_worker.joinable()) m_worker.join();
}

void PacedHamlogLink::Attach(const HamlogGroup* group) {
  m_group = group;
  std::lock_guard lock(m_mutex);
  TakeSettings();
}

void PacedHamlogLink::SetLogOption(LogOption option) {
  m_logOption = std::move(option);
  std::lock_guard lock(m_mutex);
  TakeSettings();
}

void PacedHamlogLink::SetNoticeListener(NoticeListener listener) { m_listener = std::move(listener); }

bool PacedHamlogLink::Slow() const {
  std::lock_guard lock(m_mutex);
  return m_slow;
}

void PacedHamlogLink::TakeSettings() {
  m_attached = m_group != nullptr;
  if (m_group) m_settings = *m_group;
  m_logOptionOn = !m_logOption || m_logOption();
}

void PacedHamlogLink::ReadHamlog(std::string& freq, std::string& mode) {
  {
    std::lock_guard lock(m_mutex);
    TakeSettings();
    m_readAsked = true;
    if (m_reading) {
      freq = m_reading->freq;
      mode = m_reading->mode;
      m_present = std::move(m_reading);
      // Moving from an optional leaves it engaged, so without the reset the next call would hand
      // over a moved-from reading.
      m_reading.reset();
    }
  }
  m_wake.notify_one();
  TellNotices();
}

void PacedHamlogLink::WriteHamlog(std::string& freq, const std::string& mode) {
  freq = TrimText(freq);
  {
    std::lock_guard lock(m_mutex);
    TakeSettings();
    m_write = Value{freq, mode};
    m_present = m_write;
    // A reading already running sees the count change: it gives up between its requests or is
    // dropped when judged.
    ++m_writesAsked;
    // A change HAMLOG showed before this write is overtaken by it, as the write is by the change.
    m_reading.reset();
  }
  m_wake.notify_one();
  TellNotices();
}

void PacedHamlogLink::UpdateKMWpc(const std::string& freq, const std::string& mode) {
  {
    std::lock_guard lock(m_mutex);
    TakeSettings();
    if (!m_attached || !m_settings.kmwpc) return;
    m_kmwpc = Value{freq, mode};
  }
  m_wake.notify_one();
}

void PacedHamlogLink::TellNotices() {
  std::vector<std::string> notices;
  {
    std::lock_guard lock(m_mutex);
    // Swapped out first so the listener runs without the mutex and may itself call Slow, which
    // locks it.
    notices.swap(m_notices);
  }
  if (m_listener)
    for (const std::string& text : notices) m_listener(text);
}

PacedHamlogLink::Job PacedHamlogLink::NextJob() {
  Job job;
  if (!m_attached) return job;
  job.group = m_settings;
  job.logOption = m_logOptionOn;
  job.writesAsked = m_writesAsked;
  // Writes first: what HAMLOG shows is what gets logged, and a reading taken before a write is
  // dropped anyway.
  if (m_write) {
    job.kind = JobKind::Write;
    job.value = std::move(*m_write);
    m_write.reset();
  } else if (m_kmwpc) {
    job.kind = JobKind::Kmwpc;
    job.value = std::move(*m_kmwpc);
    m_kmwpc.reset();
  } else if (m_readAsked && m_settings.use && m_settings.read) {
    job.kind = JobKind::Read;
    m_readAsked = false;
  }
  return job;
}

int PacedHamlogLink::RunJobs() {
  int runs = 0;
  std::unique_lock lock(m_mutex);
  // Judging a reading can queue a write, which this loop then runs in the same call, so one
  // requested reading may count as two runs.
  for (Job job = NextJob(); job.kind != JobKind::None; job = NextJob()) {
    Run(std::move(job), lock);
    ++runs;
  }
  return runs;
}

void PacedHamlogLink::WorkerLoop() {
  std::unique_lock lock(m_mutex);
  while (!m_stop) {
    Job job = NextJob();
    if (job.kind == JobKind::None) {
      m_wake.wait(lock);
      continue;
    }
    Run(std::move(job), lock);
  }
}

void PacedHamlogLink::Run(Job job, std::unique_lock<std::mutex>& lock) {
  const std::uint64_t writesAsked = job.writesAsked;
  // The wire calls this while Run has released the mutex; locking it here while still held would
  // deadlock.
  const auto abandon = [this, writesAsked] {
    std::lock_guard guard(m_mutex);
    return m_writesAsked != writesAsked || m_stop;
  };
  lock.unlock();
  m_wireGroup = job.group;
  m_wireLogOption = job.logOption;
  const auto start = m_clock.Now();
  Value reading;
  HamlogLink::ReadResult result = HamlogLink::ReadResult::Absent;
  bool reached = false;
  int messages = 0;
  switch (job.kind) {
    case JobKind::Write:
      reached = m_wire.Write(job.value.freq, job.value.mode);
      messages = job.group.modeOff ? 1 : 2;
      break;
    case JobKind::Kmwpc:
      m_wire.UpdateKMWpc(job.value.freq, job.value.mode);
      break;
    case JobKind::Read:
      result = m_wire.Read(reading.freq, reading.mode, abandon);
      reached = result == HamlogLink::ReadResult::Answered;
      messages = 2;
      break;
    case JobKind::None:
      break;
  }
  const auto took = m_clock.Now() - start;
  lock.lock();
  if (job.kind == JobKind::Write) {
    // A write that did not reach HAMLOG is not queued again here; m_present still holds it, and a
    // later reading that finds HAMLOG back queues it.
    m_there = reached;
    // Whatever HAMLOG says next is how it spells what it was just sent.
    if (reached) m_echoNext = true;
  }
  if (job.kind == JobKind::Read) JudgeReading(job, result, reading);
  if (reached) JudgePace(messages, took);
}

void PacedHamlogLink::JudgeReading(const Job& job, HamlogLink::ReadResult result, const Value& reading) {
  if (result == HamlogLink::ReadResult::Abandoned) return;
  if (result == HamlogLink::ReadResult::Absent) {
    m_there = false;
    return;
  }
  const bool returned = !m_there;
  m_there = true;
  // Begun before a write was asked for: it shows HAMLOG as it was before the change.
  if (job.writesAsked != m_writesAsked) return;
  if (returned && m_present && !m_write) {
    // Back after it was gone, hidden or left alone: what it shows is older than the present
    // state, which it is given first.
    m_write = m_present;
    ++m_writesAsked;
    return;
  }
  if (m_echoNext) {
    m_echoNext = false;
    m_previous = reading;
    return;
  }
  if (m_previous && *m_previous == reading) return;
  // An empty reading is remembered too, though not handed over, so the same value showing again
  // after it counts as a change.
  m_previous = reading;
  if (!reading.freq.empty() || !reading.mode.empty()) m_reading = reading;
}

void PacedHamlogLink::JudgePace(int messages, std::chrono::steady_clock::duration took) {
  // With the default 20 ms, two messages may take 40 ms together; 41 ms is slow.
  const bool slow = took > m_options.slowMessage * std::max(messages, 1);
  m_slowRun = slow ? m_slowRun + 1 : 0;
  // A stalled exchange lifts the run straight to the limit: with the defaults, 950 ms turns a run
  // of 1 into 3, enough for the notice.
  if (took >= m_options.stalled) m_slowRun = std::max(m_slowRun, m_options.slowAfter);
  m_promptRun = slow ? 0 : m_promptRun + 1;
  if (!m_slow && m_slowRun >= m_options.slowAfter) {
    m_slow = true;
    m_notices.emplace_back(kHamlogSlowNotice);
  } else if (m_slow && m_promptRun >= m_options.promptAfter) {
    m_slow = false;
    m_notices.emplace_back(kHamlogWellNotice);
  }
}

}  // namespace tavro
