#include "memories/band_table.h"

#include <cmath>

#include "protocols/number_text.h"

namespace tavro {
namespace {

// Beyond this llrint has no defined result; no band comes near it.
constexpr double kLargestComparableHz = 1e15;

}  // namespace

double MemoryTextHz(std::string_view text) { return ParseDecimal(text) * 1'000'000.0; }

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
