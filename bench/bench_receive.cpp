// Receive-path throughput of each rig dialect: a long recorded byte stream is fed through
// ReceivePort in the chunks a rig would deliver between two poll ticks. The fastest line is
// 115200 bit/s, so decoding must run at well over 1000 times that (14.4 MB/s) to never matter.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "protocols/rig_dialects.h"

namespace tavro {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Serves a recorded stream; only the bytes that "arrived" are reported as waiting.
class StreamPort final : public IPortIo {
 public:
  explicit StreamPort(const Bytes& stream) : m_stream(stream) {}
  void Rewind() { m_pos = m_arrived = 0; }
  bool Arrive(std::size_t count) {
    if (m_arrived >= m_stream.size()) return false;
    m_arrived = std::min(m_stream.size(), m_arrived + count);
    return true;
  }
  std::size_t written = 0;

  bool IsOpen(int) const override { return true; }
  int BytesWaiting(int) override { return static_cast<int>(m_arrived - m_pos); }
  ByteRead ReadByte(int) override {
    return m_pos < m_arrived ? ByteRead::Got(m_stream[m_pos++]) : ByteRead::None();
  }
  int WriteByte(int, std::uint8_t) override {
    ++written;
    return 0;
  }
  void PurgeReceive(int) override { m_pos = m_arrived; }
  void PurgeAll(int) override { m_pos = m_arrived; }

 private:
  const Bytes& m_stream;
  std::size_t m_pos = 0;
  std::size_t m_arrived = 0;
};

// Pauses that are over at once, so a receive call runs to its end before it returns.
class NoWaitPacer final : public IPacer {
 public:
  void After(std::chrono::milliseconds, std::function<void()> resume) override { resume(); }
  void Cancel() override {}
};

std::uint8_t Bcd(int value) { return static_cast<std::uint8_t>((value / 10) << 4 | (value % 10)); }

constexpr int kFrames = 4000;

Bytes IcomStream() {
  Bytes s;
  for (int i = 0; i < kFrames; ++i) {
    const int khz = 7000 + i % 300;  // 7.000 .. 7.299 MHz
    s.insert(s.end(), {0xFE, 0xFE, 0x00, 0x6E, 0x00, 0x00, Bcd(khz % 10 * 10), Bcd(khz / 10 % 100),
                       Bcd(khz / 1000), 0x00, 0xFD});
    s.insert(s.end(), {0xFE, 0xFE, 0x00, 0x6E, 0x01, static_cast<std::uint8_t>(i % 4), 0x01, 0xFD});
  }
  return s;
}

Bytes Yaesu1Stream() {
  Bytes s;
  for (int i = 0; i < kFrames; ++i) {
    const int khz = 14000 + i % 350;
    s.insert(s.end(), {Bcd(khz / 1000), Bcd(khz / 10 % 100), Bcd(khz % 10 * 10), 0x00, 0x01});
  }
  return s;
}

Bytes Yaesu2Stream() {
  Bytes s;
  for (int i = 0; i < kFrames; ++i) {
    const std::uint32_t units = 22518400u + static_cast<std::uint32_t>(i % 1000) * 16u;
    s.insert(s.end(), {0x00, static_cast<std::uint8_t>(units >> 24), static_cast<std::uint8_t>(units >> 16),
                       static_cast<std::uint8_t>(units >> 8), static_cast<std::uint8_t>(units), 0x07, 0xB0,
                       static_cast<std::uint8_t>(i % 7), 0x80, 0x01, 0, 0, 0, 0, 0, 0});
  }
  return s;
}

Bytes Yaesu3Stream() {
  std::string text;
  for (int i = 0; i < kFrames; ++i) {
    const std::string hz = std::to_string(14074000 + (i % 500) * 10);
    text += "FA0" + hz + ";MD0" + std::string(1, "123457"[i % 6]) + ";";
  }
  return Bytes(text.begin(), text.end());
}

// chunk: bytes that arrive between two poll ticks.
void RunDialect(benchmark::State& state, int kind, const Bytes& stream, std::size_t chunk) {
  StreamPort port(stream);
  NoWaitPacer pacer;
  IdleRigEnvironment env;
  env.rows[0].use = true;
  env.rows[0].read = true;
  env.rows[0].kind = kind;
  RigDialects dialects(port, pacer, env);
  std::string freq;
  std::string mode;
  std::int64_t decoded = 0;
  for (auto _ : state) {
    port.Rewind();
    dialects.ResetReceive(0);
    while (port.Arrive(chunk)) {
      dialects.ReceivePort(0, freq, mode).Start({});
      decoded += freq.empty() ? 0 : 1;
      benchmark::DoNotOptimize(mode.data());
    }
  }
  if (decoded == 0) state.SkipWithError("nothing was decoded");
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(stream.size()));
  state.counters["freq_results"] = benchmark::Counter(static_cast<double>(decoded), benchmark::Counter::kIsRate);
  // 1000 times the byte rate of a 115200 bit/s line at 8 bits a byte.
  state.counters["x_line_rate"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(stream.size()) * 8.0 / 115200.0,
      benchmark::Counter::kIsRate);
}

void BM_ReceiveIcom(benchmark::State& state) {
  static const Bytes stream = IcomStream();
  RunDialect(state, kKindIcom, stream, 1024);
}
void BM_ReceiveYaesu1(benchmark::State& state) {
  static const Bytes stream = Yaesu1Stream();
  RunDialect(state, kKindYaesu1, stream, 5);  // one reply per poll
}
void BM_ReceiveYaesu2(benchmark::State& state) {
  static const Bytes stream = Yaesu2Stream();
  RunDialect(state, kKindYaesu2, stream, 16);  // one status frame per poll
}
void BM_ReceiveYaesu3(benchmark::State& state) {
  static const Bytes stream = Yaesu3Stream();
  RunDialect(state, kKindYaesu3, stream, 1024);
}

BENCHMARK(BM_ReceiveIcom);
BENCHMARK(BM_ReceiveYaesu1);
BENCHMARK(BM_ReceiveYaesu2);
BENCHMARK(BM_ReceiveYaesu3);

}  // namespace
}  // namespace tavro

BENCHMARK_MAIN();
