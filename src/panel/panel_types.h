#pragma once
// Units and small types the remote panel's parts share.

#include <cstdint>
#include <cstdio>
#include <string>

namespace tavro {

// A panel frequency in units of 10 Hz: 7.010 MHz is 701,000.
using Freq10Hz = std::int64_t;
inline constexpr Freq10Hz kMinFreq10Hz = 0;
inline constexpr Freq10Hz kMaxFreq10Hz = 2'000'000'000;  // 20,000 MHz
inline constexpr Freq10Hz kUnitsPerMHz = 100'000;

inline constexpr Freq10Hz ClampFreq10Hz(Freq10Hz value) {
  return value < kMinFreq10Hz ? kMinFreq10Hz : (value > kMaxFreq10Hz ? kMaxFreq10Hz : value);
}

// The frequency display's form, "%5d.%05d0": whole MHz right-aligned in five places ("    7.074000").
inline std::string FrequencyDisplayText(Freq10Hz value) {
  char text[32];
  std::snprintf(text, sizeof text, "%5d.%05d0", static_cast<int>(value / kUnitsPerMHz),
                static_cast<int>(value % kUnitsPerMHz));
  return text;
}

// The way of tuning in use; it picks the step (and the rounding of the display).
enum class StepSource { Dial = 0, DownUp = 1, Wheel = 2, Scan = 3, External = 4 };
inline constexpr int kStepSourceCount = 5;

enum class MouseButton { Left, Right };

// Angles of the dial in tenths of a degree.
using Angle10thDeg = int;

}  // namespace tavro
