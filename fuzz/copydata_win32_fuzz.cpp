// HAMLOG's answers as WM_COPYDATA payloads, read the way the Win32 bus hands them over to the
// link (its pure payload reading, built here on Linux): a pointer-sized code, a count that may
// not match, a data pointer that may be null, and several answers to one question.
//
// Input: byte 0 holds flags (bit 0: HAMLOG declines the mode question, bit 1: the frequency
// question), byte 1 how many payloads answer each (bits 0-1 the mode question, bits 2-3 the
// frequency question); then the payloads, mode answers first, each a header byte (bit 0: no data
// pointer, bits 1-7: junk in the code's high half), a length byte and that many bytes.
//
// Oracles: every payload read back is the code's low half and exactly the bytes behind the
// pointer (none without one, whatever the count says); a payload built for a message reads back
// as that message; the link takes from the payloads what it takes from the last answer to each
// question given as plain bytes, which is either nothing or a frequency within 0..20 GHz with a
// mode it accepts.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "loggers/hamlog_link.h"
#include "oracle.h"
#include "platform/message_bus_exchange.h"
#include "support/fake_message_bus.h"

namespace {

using namespace tavro;

struct Payload {
  bus::CopyDataPayload payload;
  std::vector<std::uint8_t> bytes;  // what the pointer points at
};

// HAMLOG behind the Win32 bus: each question is answered with its payloads, then its result.
class PayloadBus final : public IMessageBus {
 public:
  std::vector<WindowHandle> FindWindows(std::string_view className) override {
    return className == kHamlogClass ? std::vector<WindowHandle>{1} : std::vector<WindowHandle>{};
  }
  std::optional<WindowProcess> ProcessOf(WindowHandle) override { return WindowProcess{42, "/opt/hamlog/Hamlogw.exe"}; }
  bool IsWindow(WindowHandle window) override { return window == 1; }
  bool IsWindowVisible(WindowHandle window) override { return window == 1; }
  std::int64_t SendCopyData(WindowHandle, std::uint32_t code, std::span<const std::uint8_t>,
                            const CopyDataHandler& replies) override {
    const bool mode = code == kHamlogAskMode;
    for (const Payload& p : mode ? modeAnswers : freqAnswers) {
      const CopyDataView view = bus::ViewOf(p.payload);
      TAVRO_FUZZ_CHECK(view.code == static_cast<std::uint32_t>(p.payload.code), "the code's low half is lost");
      TAVRO_FUZZ_CHECK(p.payload.data != nullptr ? view.bytes.data() == p.payload.data && view.bytes.size() == p.bytes.size()
                                                 : view.bytes.empty(),
                       "a payload of " + std::to_string(p.bytes.size()) + " bytes (count " +
                           std::to_string(p.payload.size) + ") reads as " + std::to_string(view.bytes.size()));
      if (replies) replies(view);
    }
    return (mode ? declineMode : declineFreq) ? 0 : 1;
  }

  std::vector<Payload> modeAnswers, freqAnswers;
  bool declineMode = false, declineFreq = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  PayloadBus bus;
  bus.declineMode = (data[0] & 1) != 0;
  bus.declineFreq = (data[0] & 2) != 0;
  const int counts[2] = {data[1] & 3, (data[1] >> 2) & 3};
  std::size_t at = 2;
  for (int question = 0; question < 2; ++question) {
    auto& answers = question == 0 ? bus.modeAnswers : bus.freqAnswers;
    for (int i = 0; i < counts[question] && at + 2 <= size; ++i) {
      const std::uint8_t header = data[at];
      const std::size_t length = std::min<std::size_t>(data[at + 1], size - at - 2);
      Payload p;
      p.bytes.assign(data + at + 2, data + at + 2 + length);
      at += 2 + length;
      answers.push_back(std::move(p));
      Payload& stored = answers.back();
      const std::uint32_t code = question == 0 ? kHamlogAskMode : kHamlogAskFreq;
      if (header & 1) {
        // No data, and a count that says otherwise.
        stored.payload = {code | (static_cast<std::uint64_t>(header >> 1) << 32), static_cast<std::uint32_t>(length + 7),
                          nullptr};
        stored.bytes.clear();
      } else {
        stored.payload = bus::PayloadOf(code, stored.bytes);
        stored.payload.code |= static_cast<std::uint64_t>(header >> 1) << 32;
        const CopyDataView back = bus::ViewOf(bus::PayloadOf(code, stored.bytes));
        TAVRO_FUZZ_CHECK(back.code == code && std::vector<std::uint8_t>(back.bytes.begin(), back.bytes.end()) == stored.bytes,
                         "a payload built for a message does not read back as it");
      }
    }
  }

  HamlogGroup group;
  group.use = group.read = true;
  group.folder = "/opt/hamlog/";
  HamlogLink link(bus);
  link.Attach(&group);
  std::string freq = "7.000000", mode = "CW";
  link.ReadHamlog(freq, mode);

  // The same answers as plain bytes: the last answer to each question is what the link holds.
  testing::FakeMessageBus plain;
  testing::FakeMessageBus::Window hamlog;
  hamlog.className = std::string(kHamlogClass);
  hamlog.pid = 42;
  hamlog.executable = "/opt/hamlog/Hamlogw.exe";
  if (!bus.modeAnswers.empty())
    hamlog.answers[kHamlogAskMode] = std::string(bus.modeAnswers.back().bytes.begin(), bus.modeAnswers.back().bytes.end());
  if (!bus.freqAnswers.empty())
    hamlog.answers[kHamlogAskFreq] = std::string(bus.freqAnswers.back().bytes.begin(), bus.freqAnswers.back().bytes.end());
  if (bus.declineMode) hamlog.results[kHamlogAskMode] = 0;
  if (bus.declineFreq) hamlog.results[kHamlogAskFreq] = 0;
  plain.Add(hamlog);
  HamlogLink plainLink(plain);
  plainLink.Attach(&group);
  std::string plainFreq = "7.000000", plainMode = "CW";
  plainLink.ReadHamlog(plainFreq, plainMode);

  TAVRO_FUZZ_CHECK(freq == plainFreq && mode == plainMode, "the payloads gave \"" + freq + "\" \"" + mode +
                                                               "\", the same answers as bytes \"" + plainFreq +
                                                               "\" \"" + plainMode + "\"");
  if (freq.empty()) {
    TAVRO_FUZZ_CHECK(mode.empty(), "a mode \"" + mode + "\" without a frequency");
    return 0;
  }
  fuzz::CheckFrequencyText(freq, "the HAMLOG link");
  TAVRO_FUZZ_CHECK(IsAcceptedHamlogMode(mode), "took the mode \"" + mode + "\"");
  return 0;
}
