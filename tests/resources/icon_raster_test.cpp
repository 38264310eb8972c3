#include "resources/icon_raster.h"

#include <gtest/gtest.h>

#include <cmath>

#include "resources/icon128.h"

namespace tavro {
namespace {

std::uint32_t Opaque(const icon128::Colour& c) {
  return 0xFF000000u | std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue;
}

struct Icon {
  int size;
  std::vector<std::uint32_t> pixels;
  // The pixel under the point of the unit square at `degrees` clockwise from twelve, `distance` out.
  std::uint32_t At(double degrees, double distance) const {
    const double r = degrees * 3.14159265358979323846 / 180.0;
    const int x = static_cast<int>((0.5 + distance * std::sin(r)) * size);
    const int y = static_cast<int>((0.5 - distance * std::cos(r)) * size);
    return pixels[static_cast<std::size_t>(y * size + x)];
  }
};

TEST(ProgramIcon, DrawsTheShapesOfTheResourceAtEverySize) {
  for (int size : icon128::kSizes) {
    const Icon icon{size, DrawProgramIcon(size)};
    ASSERT_EQ(icon.pixels.size(), static_cast<std::size_t>(size * size));
    EXPECT_EQ(icon.pixels.front() >> 24, 0u) << size << ": a corner lies outside the dial";
    EXPECT_EQ(icon.pixels.back() >> 24, 0u) << size;
    for (std::uint32_t p : icon.pixels) {
      const std::uint32_t a = p >> 24;
      ASSERT_LE((p >> 16) & 0xFF, a) << size << ": colours are premultiplied";
      ASSERT_LE(p & 0xFF, a) << size;
    }
    if (size < 32) continue;  // smaller dimples and ticks are all edge
    EXPECT_EQ(icon.At(icon128::kDimpleAngle, icon128::kDimpleDistance), Opaque(icon128::kDimple)) << size;
    // Between two scale marks the bezel shows; on a mark, the mark.
    const double between = 180.0 / icon128::kTickCount;
    EXPECT_EQ(icon.At(between, (icon128::kTickInner + icon128::kTickOuter) / 2), Opaque(icon128::kBezel)) << size;
    // A mark is whole pixels wide only at the large sizes.
    if (size >= 128) {
      EXPECT_EQ(icon.At(0.0, (icon128::kTickInner + icon128::kTickOuter) / 2), Opaque(icon128::kTick)) << size;
    }
  }
}

TEST(ProgramIcon, KnobIsLitFromTheUpperLeft) {
  const Icon icon{64, DrawProgramIcon(64)};
  const auto brightness = [](std::uint32_t p) { return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF); };
  EXPECT_GT(brightness(icon.At(-45.0, 0.2)), brightness(icon.At(135.0, 0.3)));
  EXPECT_EQ(icon.At(-45.0, 0.2) >> 24, 0xFFu);
}

TEST(ProgramIcon, NothingToDrawAtNoSize) { EXPECT_TRUE(DrawProgramIcon(0).empty()); }

}  // namespace
}  // namespace tavro
