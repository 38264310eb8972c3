// HAMLOG's answers to the link's two questions (its mode, its frequency), as copy-data sent back
// over the message bus, read the way every poll tick reads them.
//
// Input: byte 0 holds flags (bit 0: HAMLOG declines the mode question, bit 1: it declines the
// frequency question, bit 2: it sends no mode answer at all), byte 1 the length of the mode
// answer, then the mode answer and, as the rest, the frequency answer.
//
// Oracles: what the link takes is either nothing (both texts empty) or a frequency within
// 0..20 GHz with a mode the link accepts.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "loggers/hamlog_link.h"
#include "oracle.h"
#include "support/fake_message_bus.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t flags = data[0];
  const std::size_t modeLength = std::min<std::size_t>(data[1], size - 2);
  const std::string modeAnswer(reinterpret_cast<const char*>(data + 2), modeLength);
  const std::string freqAnswer(reinterpret_cast<const char*>(data + 2 + modeLength), size - 2 - modeLength);

  tavro::testing::FakeMessageBus bus;
  tavro::testing::FakeMessageBus::Window hamlog;
  hamlog.className = std::string(tavro::kHamlogClass);
  hamlog.executable = "/opt/hamlog/Hamlogw.exe";
  if ((flags & 4) == 0) hamlog.answers[tavro::kHamlogAskMode] = modeAnswer;
  hamlog.answers[tavro::kHamlogAskFreq] = freqAnswer;
  if (flags & 1) hamlog.results[tavro::kHamlogAskMode] = 0;
  if (flags & 2) hamlog.results[tavro::kHamlogAskFreq] = 0;
  bus.Add(hamlog);

  tavro::HamlogGroup group;
  group.use = group.read = true;
  group.folder = "/opt/hamlog/";
  tavro::HamlogLink link(bus);
  link.Attach(&group);

  std::string freq = "7.000000", mode = "CW";
  link.ReadHamlog(freq, mode);
  const std::string what = "mode answer \"" + modeAnswer + "\", frequency answer \"" + freqAnswer + "\"";
  if (freq.empty()) {
    TAVRO_FUZZ_CHECK(mode.empty(), "a mode \"" + mode + "\" without a frequency from " + what);
    return 0;
  }
  tavro::fuzz::CheckFrequencyText(freq, ("the HAMLOG link (" + what + ")").c_str());
  TAVRO_FUZZ_CHECK(tavro::IsAcceptedHamlogMode(mode), "took the mode \"" + mode + "\" from " + what);
  return 0;
}
