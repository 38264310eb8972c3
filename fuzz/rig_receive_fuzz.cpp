// One rig's receive path: the bytes a transceiver puts on the line, taken by the read rig's
// dialect as the poll cycle takes them, one ReceivePort call per delivery.
//
// Input: a fixed dialect (TAVRO_FUZZ_KIND 0..4) reads its first byte as the delivery size (low
// five bits plus one) and the rest as the line. The mixed line (TAVRO_FUZZ_KIND -1) carries
// frames of every dialect: it is a run of deliveries, each a header byte (low two bits: the
// dialect selected while it arrives, the rest: its size less one) and its bytes. A change of
// dialect goes the way the page allows it: the rig is switched off, its kind changed, and
// switched on again.
//
// Oracles: every decoded frequency is a number within 0..20 GHz, every decoded mode a plain
// name, and nothing is reported for bytes that do not hold a whole frame of the dialect.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "oracle.h"
#include "platform/paced_task.h"
#include "protocols/rig_dialects.h"
#include "protocols/yaesu_constants.h"
#include "line_port.h"

#ifndef TAVRO_FUZZ_KIND
#error "TAVRO_FUZZ_KIND names the dialect: 0 ICOM, 1..3 YAESU1..3, 4 KENWOOD, -1 a mixed line"
#endif

namespace {

using tavro::fuzz::Broken;

// The dialects' pauses end at once: what is decoded does not depend on how long they last.
class ImmediatePacer final : public tavro::IPacer {
 public:
  void After(std::chrono::milliseconds, std::function<void()> resume) override { m_pending = std::move(resume); }
  void Cancel() override { m_pending = nullptr; }
  void RunOut() {
    while (m_pending) {
      std::function<void()> resume = std::move(m_pending);
      m_pending = nullptr;
      resume();
    }
  }

 private:
  std::function<void()> m_pending;
};

std::string Hex(const std::vector<std::uint8_t>& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string text;
  for (std::uint8_t b : bytes) {
    text += digits[b >> 4];
    text += digits[b & 15];
    text += ' ';
  }
  return text;
}

// Whether `bytes` hold at least one whole frame of the dialect, however it is framed.
bool HoldsWholeFrame(int kind, const std::vector<std::uint8_t>& bytes) {
  switch (kind) {
    case tavro::kKindIcom: {
      // FE FE, the two addresses, a command, then FD.
      for (std::size_t i = 0; i + 5 < bytes.size(); ++i) {
        if (bytes[i] != 0xFE || bytes[i + 1] != 0xFE) continue;
        for (std::size_t k = i + 5; k < bytes.size(); ++k)
          if (bytes[k] == 0xFD) return true;
      }
      return false;
    }
    case tavro::kKindYaesu1:
      return bytes.size() >= static_cast<std::size_t>(tavro::yaesu::kYaesu1ReplyLength);
    case tavro::kKindYaesu2:
      return bytes.size() >= static_cast<std::size_t>(tavro::yaesu::kYaesu2StatusLength);
    default:
      for (std::uint8_t b : bytes)
        if (b == ';') return true;
      return false;
  }
}

bool PlainModeName(const std::string& mode) {
  if (mode.size() > 8) return false;
  for (char c : mode) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    if (!ok) return false;
  }
  return true;
}

struct Rig {
  tavro::fuzz::LinePort port;
  ImmediatePacer pacer;
  tavro::IdleRigEnvironment env;
  tavro::RigDialects dialects{port, pacer, env};
  std::vector<std::uint8_t> sinceNews;  // bytes that may still make a frame

  explicit Rig(int kind) {
    env.rows[0].use = true;
    env.rows[0].read = true;
    env.rows[0].kind = kind;
  }

  void Run(tavro::Task task) {
    bool done = false;
    task.Start([&done] { done = true; });
    pacer.RunOut();
    if (!done) Broken("a receive that ends", "the task was left paused");
  }

  // The page lets a rig's kind change only while the rig is off, which closes its port (what
  // the driver held is gone) and makes the next cycle forget any partial frame.
  void SwitchKind(int kind) {
    env.rows[0].use = false;
    port.PurgeAll(0);
    std::string freq, mode;
    Run(dialects.ReceivePort(0, freq, mode));
    if (!freq.empty() || !mode.empty()) Broken("no news from a rig that is off", freq + " " + mode);
    env.rows[0].kind = kind;
    env.rows[0].use = true;
    sinceNews.clear();
  }

  void Deliver(int kind, const std::uint8_t* data, std::size_t size) {
    if (kind != env.rows[0].kind) SwitchKind(kind);
    port.Feed(0, data, size);
    sinceNews.insert(sinceNews.end(), data, data + size);
    std::string freq, mode;
    Run(dialects.ReceivePort(0, freq, mode));
    if (!freq.empty() || !mode.empty()) {
      if (!HoldsWholeFrame(kind, sinceNews))
        Broken("news only from a whole frame", "dialect " + std::to_string(kind) + " reported \"" + freq + "\" \"" +
                                                   mode + "\" from " + Hex(sinceNews));
      if (!freq.empty()) tavro::fuzz::CheckFrequencyText(freq, "the receive path");
      if (!PlainModeName(mode)) Broken("a plain mode name", "decoded mode \"" + mode + "\"");
    }
    // What the next report may come from: the partial frame the dialect holds and what it has
    // not read yet; everything before that was used up or thrown away.
    const std::size_t kept = static_cast<std::size_t>(std::max(dialects.RxCount(0), 0)) + port.Pending(0);
    if (kept < sinceNews.size()) sinceNews.erase(sinceNews.begin(), sinceNews.end() - static_cast<std::ptrdiff_t>(kept));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Rig rig(TAVRO_FUZZ_KIND >= 0 ? TAVRO_FUZZ_KIND : tavro::kKindIcom);
  std::size_t at = 0;
  if constexpr (TAVRO_FUZZ_KIND >= 0) {
    if (size == 0) return 0;
    const std::size_t step = (data[0] & 0x1F) + 1u;
    for (at = 1; at < size; at += step) rig.Deliver(TAVRO_FUZZ_KIND, data + at, std::min(step, size - at));
  } else {
    while (at < size) {
      const int kind = data[at] & 3;
      const std::size_t length = std::min<std::size_t>((data[at] >> 2) + 1u, size - at - 1);
      rig.Deliver(kind, data + at + 1, length);
      at += 1 + length;
    }
  }
  return 0;
}
