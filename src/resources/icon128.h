#pragma once
// Icon 128, the program's icon: a tuning dial seen from the front. It is kept as shapes in a
// square of side 1 (centre 0.5, 0.5; angles in degrees clockwise from twelve o'clock), so the
// view can draw it crisp at any size a desktop asks for.

#include <array>
#include <cstdint>

namespace tavro::icon128 {

inline constexpr int kIconId = 128;

struct Colour {
  std::uint8_t red, green, blue;
};

inline constexpr double kBezelRadius = 0.48;       // the dark ring that carries the scale
inline constexpr Colour kBezel{0x26, 0x32, 0x38};
inline constexpr int kTickCount = 24;               // scale marks around the bezel
inline constexpr double kTickInner = 0.395;
inline constexpr double kTickOuter = 0.455;
inline constexpr double kTickWidth = 0.022;
inline constexpr Colour kTick{0xCF, 0xD8, 0xDC};
inline constexpr double kKnobRadius = 0.35;         // the knob itself, lit from the upper left
inline constexpr Colour kKnobLight{0xB0, 0xBE, 0xC5};
inline constexpr Colour kKnobShade{0x45, 0x5A, 0x64};
inline constexpr double kDimpleAngle = 45.0;        // the finger dimple, which is also the pointer
inline constexpr double kDimpleDistance = 0.21;
inline constexpr double kDimpleRadius = 0.075;
inline constexpr Colour kDimple{0xFF, 0x8F, 0x00};

// The pixel sizes drawn for the window and the desktop.
inline constexpr std::array<int, 8> kSizes = {16, 20, 24, 32, 48, 64, 128, 256};

}  // namespace tavro::icon128
