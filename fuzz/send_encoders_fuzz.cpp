// What the bridge puts on a rig's line: SendPort's frequency and mode commands in every dialect,
// with the row's offset, addresses and digit count, and the YAESU3 answers to a rig's own "FA;"
// and "MD0;" questions.
//
// Input: byte 0 picks the row (bits 0-1 the dialect, bit 2 the offset on, bit 3 transceive
// send); the rest are texts separated by NUL bytes: the link frequency, the mode name, the
// YAESU3 digit count, the offset, the rig's and the program's CI-V addresses.
//
// Oracles: a frequency is written exactly when its field holds it (PlanSend says so), and what is
// written reads back, through the dialect's own decoder, as the dial frequency to the 10 Hz the
// link carries; a mode is written exactly when the dialect has a code for it, and reads back as a
// name with the same code (or, for a code no rig report names, as none); each YAESU3 answer reads
// back as what it answers.

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "line_port.h"
#include "oracle.h"
#include "platform/paced_task.h"
#include "protocols/civ.h"
#include "protocols/mode_table.h"
#include "protocols/rig_dialects.h"
#include "protocols/yaesu.h"

namespace {

using tavro::fuzz::Broken;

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

std::vector<std::string> Fields(std::string_view bytes, std::size_t count) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (fields.size() + 1 < count) {
    const auto end = bytes.find('\0', start);
    if (end == std::string_view::npos) break;
    fields.emplace_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  fields.emplace_back(start <= bytes.size() ? bytes.substr(start) : std::string_view());
  fields.resize(count);
  return fields;
}

std::string Shown(std::string_view bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F) {
      text += static_cast<char>(c);
    } else {
      static const char* digits = "0123456789ABCDEF";
      text += '<';
      text += digits[c >> 4];
      text += digits[c & 15];
      text += '>';
    }
  }
  return text;
}

// Within the 10 Hz the link's texts carry.
bool SameDial(double readBackMHz, double dialMHz) { return std::fabs(readBackMHz - dialMHz) < 10.5e-6; }

struct Sender {
  tavro::fuzz::LinePort port;
  ImmediatePacer pacer;
  tavro::IdleRigEnvironment env;
  tavro::RigDialects dialects{port, pacer, env};

  std::string Send(const std::string& freq, const std::string& mode, bool freqChanged, bool modeChanged) {
    port.ClearWritten(0);
    bool done = false;
    tavro::Task task = dialects.SendPort(0, freq, mode, freqChanged, modeChanged);
    task.Start([&done] { done = true; });
    pacer.RunOut();
    if (!done) Broken("a send that ends", "the task was left paused");
    return port.Written(0);
  }
};

// The frequency a written command carries, read by the dialect's own rules; NaN when it carries
// none.
double WrittenMHz(const tavro::RigRow& row, const std::string& bytes) {
  const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data());
  switch (row.kind) {
    case tavro::kKindIcom: {
      // FE FE to from 00|05 b1..b5 FD; the addresses are as typed and may hold FD themselves.
      const auto start = bytes.find("\xFE\xFE");
      if (start == std::string::npos || bytes.size() - start < 11 || b[start + 10] != 0xFD) return std::nan("");
      const std::uint8_t* frame = b + start;
      if (frame[4] != 0x00 && frame[4] != 0x05) return std::nan("");
      if (!tavro::civ::IsBcd(frame + 5, 5)) return std::nan("");
      return tavro::fuzz::MHzOf(tavro::civ::FrequencyTextFromBcd(frame + 5));
    }
    case tavro::kKindYaesu1:
    case tavro::kKindYaesu2: {
      // Five-byte commands: four BCD bytes of 10 Hz units, most significant first (YAESU1) or
      // least (YAESU2), then the opcode.
      const std::uint8_t opcode = row.kind == tavro::kKindYaesu1 ? 0x01 : 0x0A;
      double found = std::nan("");
      for (std::size_t at = 0; at + 5 <= bytes.size(); at += 5) {
        const std::uint8_t* cmd = b + at;
        if (cmd[4] != opcode) continue;
        if (!tavro::civ::IsBcd(cmd, 4)) return std::nan("");
        long long tens = 0;
        for (int i = 0; i < 4; ++i) {
          const std::uint8_t byte = row.kind == tavro::kKindYaesu1 ? cmd[i] : cmd[3 - i];
          tens = tens * 100 + (byte >> 4) * 10 + (byte & 15);
        }
        found = static_cast<double>(tens) / 1e5;
      }
      return found;
    }
    default: {
      const auto fa = bytes.rfind("FA");
      if (fa == std::string::npos) return std::nan("");
      const auto message = tavro::yaesu::ClassifyYaesu3(std::string_view(bytes).substr(fa),
                                                        tavro::yaesu::ParseDigitCount(row.digits));
      if (message.kind != tavro::yaesu::Yaesu3Message::kFrequency) return std::nan("");
      return tavro::fuzz::MHzOf(message.value);
    }
  }
}

void CheckYaesu3Answers(const std::string& mode, const std::string& digitsText, const std::string& freq) {
  const int digits = tavro::yaesu::ParseDigitCount(digitsText);
  const double panelMHz = tavro::fuzz::MHzOf(freq);
  if (const auto answer = tavro::yaesu::BuildYaesu3FrequencyAnswer(panelMHz, digits)) {
    const auto back = tavro::yaesu::ClassifyYaesu3(*answer, digits);
    TAVRO_FUZZ_CHECK(back.kind == tavro::yaesu::Yaesu3Message::kFrequency,
                     "the \"FA;\" answer \"" + Shown(*answer) + "\" is no frequency message");
    tavro::fuzz::CheckFrequencyText(back.value, "the \"FA;\" answer");
    TAVRO_FUZZ_CHECK(SameDial(tavro::fuzz::MHzOf(back.value), panelMHz),
                     "the \"FA;\" answer \"" + *answer + "\" reads back as " + back.value + " for " + freq);
  }
  if (!std::isfinite(panelMHz)) return;
  const std::string answer(tavro::Yaesu3ModeAnswer(mode, panelMHz));
  if (answer.empty()) return;
  const auto back = tavro::yaesu::ClassifyYaesu3(answer, digits);
  TAVRO_FUZZ_CHECK(back.kind == tavro::yaesu::Yaesu3Message::kMode,
                   "the \"MD0;\" answer \"" + Shown(answer) + "\" is no mode message");
  TAVRO_FUZZ_CHECK(tavro::IsModeName(back.value), "the \"MD0;\" answer reads back as \"" + back.value + "\"");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 512) return 0;
  const auto fields = Fields(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), 6);
  const std::string& freq = fields[0];
  const std::string& mode = fields[1];

  Sender sender;
  tavro::RigRow& row = sender.env.rows[0];
  row.use = true;
  row.kind = data[0] & 3;
  row.offsetOn = (data[0] & 4) != 0;
  row.trxSend = (data[0] & 8) != 0;
  if (!fields[2].empty()) row.digits = fields[2];
  if (!fields[3].empty()) row.offsetMHz = fields[3];
  if (!fields[4].empty()) row.rigId = fields[4];
  if (!fields[5].empty()) row.pcId = fields[5];
  sender.port.KeepWrites(true);

  const tavro::SendPlan freqPlan = tavro::PlanSend(row, freq, mode, true, false);
  const std::string freqBytes = sender.Send(freq, mode, true, false);
  const double written = WrittenMHz(row, freqBytes);
  const std::string what = "dialect " + std::to_string(row.kind) + " sent \"" + Shown(freqBytes) + "\" for \"" +
                           Shown(freq) + "\" (dial " + std::to_string(freqPlan.dialMHz) + " MHz)";
  if (freqPlan.freqTried && freqPlan.freqSkip == tavro::SendSkip::kNone) {
    TAVRO_FUZZ_CHECK(std::isfinite(written) && written >= 0.0 && written <= tavro::fuzz::kMaxMHz, what);
    TAVRO_FUZZ_CHECK(SameDial(written, freqPlan.dialMHz), what);
  } else {
    TAVRO_FUZZ_CHECK(!std::isfinite(written), "a frequency the plan leaves out was written: " + what);
  }

  const tavro::SendPlan modePlan = tavro::PlanSend(row, freq, mode, false, true);
  const std::string modeBytes = sender.Send(freq, mode, false, true);
  const std::string modeWhat = "dialect " + std::to_string(row.kind) + " sent \"" + Shown(modeBytes) +
                               "\" for mode \"" + Shown(mode) + "\"";
  if (!modePlan.modeTried || modePlan.modeSkipped) {
    TAVRO_FUZZ_CHECK(modeBytes.empty(), "a mode the plan leaves out was written: " + modeWhat);
  } else {
    TAVRO_FUZZ_CHECK(!modeBytes.empty(), "a mode the plan sends was not written: " + modeWhat);
    if (row.kind == tavro::kKindIcom) {
      const auto start = modeBytes.find("\xFE\xFE");
      TAVRO_FUZZ_CHECK(start != std::string::npos && modeBytes.size() - start >= 7 && modeBytes.back() == '\xFD',
                       modeWhat);
      const auto* frame = reinterpret_cast<const std::uint8_t*>(modeBytes.data() + start);
      // The form the dialect sends: a near form, or a data mode's base mode with its flag.
      const auto sent = tavro::IcomSendFormFor(mode, modePlan.dialMHz, row.dataMode != tavro::kIcomDataNone);
      TAVRO_FUZZ_CHECK(sent && frame[5] == sent->code.mode, modeWhat);
      // A code the receive table names nothing (WFM's 06) is never read back as a mode: refused,
      // not misread. Any other reads back as a name sent with the same code.
      const std::string_view name = tavro::IcomReceiveName(frame[5]);
      const auto again = name.empty() ? std::nullopt : tavro::IcomSendCode(name, modePlan.dialMHz);
      TAVRO_FUZZ_CHECK(name.empty() || (again && again->mode == sent->code.mode),
                       modeWhat + " reads back as \"" + std::string(name) + "\"");
    } else if (row.kind == tavro::kKindYaesu3) {
      const auto md = modeBytes.rfind("MD0");
      TAVRO_FUZZ_CHECK(md != std::string::npos, modeWhat);
      const auto back = tavro::yaesu::ClassifyYaesu3(std::string_view(modeBytes).substr(md), 9);
      // What went out is the name itself or its near form ("PKT-F" as "PKT-FM").
      const std::string_view form = tavro::Yaesu3ModeChoice(mode).sent;
      TAVRO_FUZZ_CHECK(back.kind == tavro::yaesu::Yaesu3Message::kMode &&
                           tavro::Yaesu3SendText(back.value, modePlan.dialMHz) ==
                               tavro::Yaesu3SendText(form, modePlan.dialMHz),
                       modeWhat + " reads back as \"" + back.value + "\"");
    }
  }

  CheckYaesu3Answers(mode, row.digits, freq);
  return 0;
}
