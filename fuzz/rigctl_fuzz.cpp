// A network client's bytes, through the rig-control server's line cutter, parser and dispatcher,
// onto a real remote panel, whose frequency is what the next read gives back.
//
// Input: the first byte sets the rig rows (bits 0-2: Rig 1 in use and its dialect, bits 3-5 the
// same for Rig 2, bit 6: Rig 1's frequency offset on), the rest is what the client sends.
//
// Oracles: every frequency asked of the panel, and every frequency read back, lies within
// 0..20 GHz; a set the server acknowledged reads back as the value set, rounded to the panel's
// 10 Hz; a set it refused, and every line that is no set, leaves the panel's frequency alone.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "loggers/rigctl_protocol.h"
#include "oracle.h"
#include "panel/remote_panel.h"
#include "riglink/rig_link_state.h"
#include "station/rigctl_service.h"
#include "support/fakes.h"

namespace {

using tavro::fuzz::Broken;

// The bridge's own way into the panel, watched: every frequency the server asks for is checked
// and remembered before it is passed on.
class WatchedLink final : public tavro::IRigctlLink {
 public:
  explicit WatchedLink(tavro::IRigctlLink& inner) : m_inner(inner) {}
  std::string CurrentFrequencyText() const override { return m_inner.CurrentFrequencyText(); }
  std::string CurrentMode() const override { return m_inner.CurrentMode(); }
  void RequestFrequency10Hz(std::int64_t freq10Hz) override {
    TAVRO_FUZZ_CHECK(freq10Hz >= 0 && freq10Hz <= 2'000'000'000,
                     "the server asked the panel for " + std::to_string(freq10Hz) + " x 10 Hz");
    asked = freq10Hz;
    m_inner.RequestFrequency10Hz(freq10Hz);
  }
  void RequestMode(const std::string& name) override { m_inner.RequestMode(name); }

  std::optional<std::int64_t> asked;

 private:
  tavro::IRigctlLink& m_inner;
};

struct Bridge {
  tavro::testing::FakeTimers timers;
  tavro::CMyProjectDlg panel{timers};
  tavro::RigLinkState state;
  tavro::PanelRequests requests{state, panel};
  WatchedLink link{requests};
  std::array<tavro::RigRow, tavro::kRigCount> rows{};
  tavro::rigctl::SessionLinks links{link, rows};

  explicit Bridge(std::uint8_t setup) {
    panel.AttachLink(&state);
    for (int r = 0; r < 2; ++r) {
      const int bits = setup >> (3 * r);
      rows[r].use = (bits & 1) != 0;
      rows[r].kind = (bits >> 1) & 3;
    }
    rows[0].offsetOn = (setup & 0x40) != 0;
    rows[0].offsetMHz = "430";
  }

  // The frequency a client reads, in hertz.
  std::int64_t ReadBackHz() {
    tavro::rigctl::SessionState session;
    const std::string answer = tavro::rigctl::AnswerLine("f", links, session);
    char* end = nullptr;
    const long long hz = std::strtoll(answer.c_str(), &end, 10);
    if (end == answer.c_str() || *end != '\n') Broken("a frequency read answers a number", "\"" + answer + "\"");
    TAVRO_FUZZ_CHECK(hz >= 0 && hz <= 20'000'000'000LL, "read back " + std::to_string(hz) + " Hz");
    return hz;
  }
};

// The value of the plain forms "F <hertz>" and "\set_freq <hertz>", when `line` is one.
std::optional<double> PlainSetHz(std::string_view line) {
  for (std::string_view prefix : {std::string_view("F "), std::string_view("\\set_freq ")}) {
    if (line.substr(0, prefix.size()) != prefix) continue;
    const std::string number(line.substr(prefix.size()));
    if (number.empty() || number.size() > 15) return std::nullopt;
    int dots = 0;
    for (char c : number) {
      if (c == '.') ++dots;
      else if (c < '0' || c > '9') return std::nullopt;
    }
    if (dots > 1 || number.front() == '.' || number.back() == '.') return std::nullopt;
    return std::strtod(number.c_str(), nullptr);
  }
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  // The stream as a client sends it, cut into lines by the session.
  {
    Bridge bridge(data[0]);
    tavro::rigctl::Session session(bridge.links);
    for (std::size_t at = 0; at < bytes.size() && !session.QuitRequested(); at += 7)
      session.Receive(bytes.substr(at, 7));
    bridge.ReadBackHz();
  }

  // Line by line, with what each line did to the panel.
  Bridge bridge(data[0]);
  tavro::rigctl::SessionState session;
  std::size_t start = 0;
  while (start <= bytes.size() && !session.quit) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view line = bytes.substr(start, end - start);
    start = end + 1;
    if (line.size() > tavro::rigctl::kMaxLineBytes) continue;

    const std::int64_t before = bridge.ReadBackHz();
    bridge.link.asked.reset();
    const std::string answer = tavro::rigctl::AnswerLine(line, bridge.links, session);
    const std::int64_t after = bridge.ReadBackHz();
    const std::string what = "after \"" + std::string(line) + "\" answered \"" + answer + "\"";

    if (bridge.link.asked) {
      TAVRO_FUZZ_CHECK(after == *bridge.link.asked * 10, "the panel shows " + std::to_string(after) + " Hz " + what);
    } else {
      TAVRO_FUZZ_CHECK(after == before, "the frequency moved without a set " + what);
    }
    if (const auto hz = PlainSetHz(line)) {
      if (answer == "RPRT 0\n") {
        const auto expected = static_cast<std::int64_t>(std::llround(*hz / 10.0)) * 10;
        TAVRO_FUZZ_CHECK(after == expected, "a set of " + std::to_string(*hz) + " Hz read back as " +
                                                std::to_string(after) + " " + what);
      } else {
        TAVRO_FUZZ_CHECK(!bridge.link.asked && answer.rfind("RPRT -", 0) == 0, "a refused set " + what);
      }
    }
  }
  return 0;
}
