// A serial logger's bytes to the CAT port, through the TS-2000 session onto a real remote panel,
// in the pieces a terminal may hand them over in.
//
// Input: the first byte sets the rig rows (bits 0-2: Rig 1 in use and its dialect, bits 3-5 the
// same for Rig 2), the second the size of the pieces (1..16), the rest is what the program sends.
//
// Oracles: every frequency asked of the panel lies within 0..20 GHz; every answer and report is
// a run of whole messages of at most the status's length, each two command letters (or "?") and
// printable parameters ended by ";"; a frequency set that was not refused reads back as set; and
// the frequency read at the end is eleven digits within the panel's range.

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "loggers/cat_port_protocol.h"
#include "oracle.h"
#include "panel/remote_panel.h"
#include "riglink/rig_link_state.h"
#include "station/rigctl_service.h"
#include "support/fakes.h"

namespace {

class WatchedLink final : public tavro::IRigctlLink {
 public:
  explicit WatchedLink(tavro::IRigctlLink& inner) : m_inner(inner) {}
  std::string CurrentFrequencyText() const override { return m_inner.CurrentFrequencyText(); }
  std::string CurrentMode() const override { return m_inner.CurrentMode(); }
  void RequestFrequency10Hz(std::int64_t freq10Hz) override {
    TAVRO_FUZZ_CHECK(freq10Hz >= 0 && freq10Hz <= 2'000'000'000,
                     "the port asked the panel for " + std::to_string(freq10Hz) + " x 10 Hz");
    asked = freq10Hz;
    m_inner.RequestFrequency10Hz(freq10Hz);
  }
  void RequestMode(const std::string& name) override {
    TAVRO_FUZZ_CHECK(!name.empty(), "the port asked for an empty mode");
    m_inner.RequestMode(name);
  }

  std::optional<std::int64_t> asked;

 private:
  tavro::IRigctlLink& m_inner;
};

void CheckMessages(std::string_view out, std::string_view after) {
  std::size_t start = 0;
  while (start < out.size()) {
    const std::size_t end = out.find(';', start);
    TAVRO_FUZZ_CHECK(end != std::string_view::npos, "an answer without ';' after " + std::string(after));
    const std::string_view message = out.substr(start, end + 1 - start);
    TAVRO_FUZZ_CHECK(message.size() <= static_cast<std::size_t>(tavro::kenwood::kStatusLength),
                     "an answer of " + std::to_string(message.size()) + " bytes: " + std::string(message));
    const bool refusal = message == "?;";
    TAVRO_FUZZ_CHECK(refusal || (message.size() >= 3 && message[0] >= 'A' && message[0] <= 'Z' && message[1] >= 'A' &&
                                 message[1] <= 'Z'),
                     "a malformed answer: " + std::string(message));
    for (const char c : message) TAVRO_FUZZ_CHECK(c >= ' ' && c <= '~', "an unprintable answer");
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  tavro::testing::FakeTimers timers;
  tavro::CMyProjectDlg panel{timers};
  tavro::RigLinkState state;
  panel.AttachLink(&state);
  tavro::PanelRequests requests{state, panel};
  WatchedLink link{requests};
  std::array<tavro::RigRow, tavro::kRigCount> rows{};
  for (int r = 0; r < 2; ++r) {
    const int bits = data[0] >> (3 * r);
    rows[r].use = (bits & 1) != 0;
    rows[r].kind = (bits >> 1) & 3;
  }
  tavro::catport::Session session(tavro::rigctl::SessionLinks{link, rows});
  const std::size_t piece = 1 + data[1] % 16;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);

  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    const std::string_view part = bytes.substr(at, piece);
    link.asked.reset();
    const std::string answers = session.Receive(part);
    CheckMessages(answers, part);
    CheckMessages(session.Changes(), part);
    if (link.asked) {
      // A set read straight back answers what was set (by a session of its own: this one may be
      // inside a half-sent command).
      tavro::catport::Session reader(tavro::rigctl::SessionLinks{link, rows});
      const std::string read = reader.Receive("FA;");
      char expected[32];
      std::snprintf(expected, sizeof expected, "FA%011lld;", static_cast<long long>(*link.asked * 10));
      TAVRO_FUZZ_CHECK(read.size() >= 14 && read.substr(read.size() - 14) == expected,
                       "a set of " + std::to_string(*link.asked) + " x 10 Hz read back as " + read);
    }
  }
  tavro::catport::Session reader(tavro::rigctl::SessionLinks{link, rows});
  const std::string last = reader.Receive("FA;");
  TAVRO_FUZZ_CHECK(last.size() >= 14, "no frequency at the end: " + last);
  const std::string digits = last.substr(last.size() - 12, 11);
  TAVRO_FUZZ_CHECK(std::stoll(digits) <= 20'000'000'000LL, "the port reads " + digits + " Hz");
  return 0;
}
