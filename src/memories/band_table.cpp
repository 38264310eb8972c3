#include "memories/band_table.h"

#include <algorithm>
#include <cmath>

#include "panel/panel_types.h"
#include "protocols/number_text.h"

namespace tavro {
namespace {

// Beyond this llrint has no defined result; no band comes near it.
constexpr double kLargestComparableHz = 1e15;

}  // namespace

double MemoryTextHz(std::string_view text) { return ParseDecimal(text) * 1'000'000.0; }

std::string MemoryTuningText(std::string_view caption) {
  const double tenHz = MemoryTextHz(caption) / 10.0;
  // Every band lies well inside the panel's range; the clamp only guards a caller's slip.
  const double clamped = std::isfinite(tenHz) ? std::clamp(tenHz, 0.0, static_cast<double>(kMaxFreq10Hz)) : 0.0;
  return FrequencyDisplayText(static_cast<Freq10Hz>(std::llround(clamped)));
}

int BandOfHz(double hz) {
  if (!std::isfinite(hz) || std::fabs(hz) > kLargestComparableHz) return kNoBand;
  const long long wholeHz = std::llrint(hz);
  for (std::size_t band = 0; band < kAmateurBands.size(); ++band) {
    const BandRange& range = kAmateurBands[band];
    if (range.lowHz <= wholeHz && range.highHz >= wholeHz) return static_cast<int>(band);
  }
  return kNoBand;
}

bool MemoryBands::FindBand(std::string_view text, int slot) {
  const int band = BandOfHz(MemoryTextHz(text));
  SetIndex(slot, band);
  return band != kNoBand;
}

}  // namespace tavro
