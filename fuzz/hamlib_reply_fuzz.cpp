// The answers of a Hamlib network server, as the Hamlib dialect's reply reader takes them.
//
// Input: the first byte says what was asked (each of its four two-bit fields: nothing, f, m or a
// set command), the second the size of each delivery (low six bits plus one), the rest is the
// stream the server sent.
//
// Oracles: every frequency is a decimal text within 0..20 GHz on a 10 Hz step, every mode is the
// empty name or one of the mode vocabulary's, and no byte ever makes more answers owed.

#include <cstddef>
#include <cstdint>
#include <string>

#include "oracle.h"
#include "protocols/hamlib_net.h"
#include "protocols/rigctl_modes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tavro::hamlib::Owed;
  if (size < 2) return 0;
  tavro::hamlib::ReplyReader reader;
  for (int field = 0; field < 4; ++field) {
    switch ((data[0] >> (2 * field)) & 3) {
      case 1: reader.Expect(Owed::kFrequency); break;
      case 2: reader.Expect(Owed::kMode); break;
      case 3: reader.Expect(Owed::kAck); break;
      default: break;
    }
  }
  const std::size_t chunk = (data[1] & 63) + 1;
  for (std::size_t at = 2; at < size; at += chunk) {
    for (std::size_t i = at; i < size && i < at + chunk; ++i) {
      const std::size_t owedBefore = reader.OwedCount();
      const tavro::Decoded d = reader.Take(data[i]);
      TAVRO_FUZZ_CHECK(reader.OwedCount() <= owedBefore, std::to_string(owedBefore));
      if (d.freq) {
        const double mhz = tavro::fuzz::MHzOf(*d.freq);
        TAVRO_FUZZ_CHECK(mhz >= 0.0 && mhz <= tavro::fuzz::kMaxMHz, *d.freq);
        TAVRO_FUZZ_CHECK(d.freq->size() > 7 && d.freq->back() == '0' && (*d.freq)[d.freq->size() - 7] == '.', *d.freq);
      }
      if (d.mode && !d.mode->empty()) {
        // A name of the vocabulary: the one Hamlib name it is reported as leads back to it.
        TAVRO_FUZZ_CHECK(!tavro::rigctl::HamlibModeFor(*d.mode, 14.0).empty(), *d.mode);
      }
    }
  }
  return 0;
}
