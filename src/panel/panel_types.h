#pragma once
// Units and small types the remote panel's parts share.

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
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

// Where the panel, and the dial with it, starts before any settings are read: 7.000 MHz, the
// frequency an empty settings file gives.
inline constexpr Freq10Hz kStartFreq10Hz = 700'000;

// The way of tuning in use; it picks the step (and the rounding of the display).
enum class StepSource { Dial, DownUp, Wheel, Scan, External };

// The four columns of the step table, one per way of tuning that has a step of its own. External
// has none: news from elsewhere is shown to the last 10 Hz.
enum class StepColumn { Dial, DownUp, Wheel, Scan };
inline constexpr int kStepColumns = 4;
inline constexpr std::array<StepColumn, kStepColumns> kAllStepColumns = {StepColumn::Dial, StepColumn::DownUp,
                                                                       StepColumn::Wheel, StepColumn::Scan};

// The column whose step a source tunes by; none for External.
inline constexpr std::optional<StepColumn> ColumnOf(StepSource source) {
  switch (source) {
    case StepSource::Dial: return StepColumn::Dial;
    case StepSource::DownUp: return StepColumn::DownUp;
    case StepSource::Wheel: return StepColumn::Wheel;
    case StepSource::Scan: return StepColumn::Scan;
    case StepSource::External: break;
  }
  return std::nullopt;
}

enum class MouseButton { Left, Right };

// Angles of the dial in tenths of a degree.
using Angle10thDeg = int;

}  // namespace tavro
