#pragma once
// In-memory stand-ins that the tick benchmarks share, so they measure the tick itself and not a
// recording fake or a real wait.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/paced_task.h"
#include "platform/timers.h"
#include "riglink/link_seams.h"
#include "riglink/rig_ports.h"

namespace tavro::bench {

// Ports that hold whatever the benchmark queues and swallow what is written, so the tick itself
// is measured and not a recording fake.
class SinkPorts final : public IRigPorts {
 public:
  bool OpenPort(int) override { return true; }
  void ClosePort(int) override {}
  DeviceHandle ReadHandle(int) const override { return kNoDeviceHandle; }
  bool IsOpen(int slot) const override { return slot < kRigCount; }
  int BytesWaiting(int slot) override { return slot == 0 ? static_cast<int>(m_in.size() - m_pos) : 0; }
  ByteRead ReadByte(int) override {
    return m_pos < m_in.size() ? ByteRead::Got(m_in[m_pos++]) : ByteRead::None();
  }
  int WriteByte(int, std::uint8_t) override {
    ++written;
    return 0;
  }
  void PurgeReceive(int) override {}
  void PurgeAll(int) override {}
  void Serve(const std::vector<std::uint8_t>& frame) {
    m_in = frame;
    m_pos = 0;
  }
  std::int64_t written = 0;

 private:
  std::vector<std::uint8_t> m_in;
  std::size_t m_pos = 0;
};

class NoWaitClock final : public IClock {
 public:
  TimePoint Now() const override { return {}; }
  void Sleep(std::chrono::milliseconds) override {}
};

class NoTimers final : public ITimerService {
 public:
  void SetTimer(int, std::chrono::milliseconds, Handler) override {}
  void KillTimer(int) override {}
  bool IsRunning(int) const override { return false; }
};

// Pauses that are over at once, so a tick runs to its end inside PollTick.
class NoWaitPacer final : public IPacer {
 public:
  void After(std::chrono::milliseconds, std::function<void()> resume) override { resume(); }
  void Cancel() override {}
};

class NoTitle final : public ITitleSink {
 public:
  void ShowModeAndFrequency(const std::string& mode, const std::string& freq) override {
    benchmark::DoNotOptimize(mode.data());
    benchmark::DoNotOptimize(freq.data());
  }
};

}  // namespace tavro::bench
