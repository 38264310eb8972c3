#pragma once
// The nineteen amateur bands a memory may hold, and the band each memory slot was last found in.
// The scan pauses on a change of band, so a memory keeps the band it was stored, recalled or
// scanned in.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "panel/memory_scan_controls.h"

namespace tavro {

inline constexpr int kMemorySlotCount = kMemoryCount;
inline constexpr int kNoBand = -1;

// Both ends belong to the band.
struct BandRange {
  std::int64_t lowHz;
  std::int64_t highHz;
};

// Searched in this order; the first band that holds a frequency is its band.
inline constexpr std::array<BandRange, 19> kAmateurBands{{
    {135'700, 137'800},                  // 2200 m
    {472'000, 479'000},                  // 630 m
    {1'800'000, 1'912'500},              // 160 m
    {3'500'000, 3'805'000},              // 80 m
    {7'000'000, 7'200'000},              // 40 m
    {10'100'000, 10'150'000},            // 30 m
    {14'000'000, 14'350'000},            // 20 m
    {18'068'000, 18'168'000},            // 17 m
    {21'000'000, 21'450'000},            // 15 m
    {24'890'000, 24'990'000},            // 12 m
    {28'000'000, 29'700'000},            // 10 m
    {50'000'000, 54'000'000},            // 6 m
    {144'000'000, 146'000'000},          // 2 m
    {430'000'000, 440'000'000},          // 70 cm
    {1'260'000'000, 1'300'000'000},      // 23 cm
    {2'400'000'000, 2'450'000'000},      // 13 cm
    {5'650'000'000, 5'850'000'000},      // 6 cm
    {10'000'000'000, 10'250'000'000},    // 3 cm
    {10'450'000'000, 10'500'000'000},    // 3 cm, upper
}};

// A memory caption (or the display text) read as MHz, in Hz: leading blanks skipped, 0 when it
// does not start with a number. Not rounded: a band test rounds, the scan keeps the fraction.
double MemoryTextHz(std::string_view text);

// The display text a recall tunes the panel to: the caption read as MemoryTextHz reads it, so a
// recall lands in the band its lookup found ("0x7" is 7 MHz, "1.4e1" is 14 MHz), to the 10 Hz.
// Only for a caption that has a band.
std::string MemoryTuningText(std::string_view caption);

// The band holding `hz` compared in whole hertz (taken to the nearest, ties to even), or kNoBand.
// Values that are not finite or far outside every band have no band.
int BandOfHz(double hz);

// The band index of every memory slot, kNoBand until a lookup finds one.
class MemoryBands {
 public:
  MemoryBands() { m_index.fill(kNoBand); }
  // Reads `text` as MHz and sets the slot's band from it; true when it lies in a band.
  bool FindBand(std::string_view text, int slot);
  int Index(int slot) const { return m_index.at(static_cast<std::size_t>(slot)); }
  void SetIndex(int slot, int band) { m_index.at(static_cast<std::size_t>(slot)) = band; }

 private:
  std::array<int, kMemorySlotCount> m_index{};
};

}  // namespace tavro
