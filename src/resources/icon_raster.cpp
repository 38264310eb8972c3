#include "resources/icon_raster.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "resources/icon128.h"

namespace tavro {
namespace {

namespace ic = icon128;

struct Point {
  double x, y;
};
struct Rgb {
  double r, g, b;
};

constexpr double kPi = 3.14159265358979323846;
constexpr int kSamples = 4;  // per side of a pixel

Rgb Of(const ic::Colour& c) { return {double(c.red), double(c.green), double(c.blue)}; }

// A point at `distance` from the centre in direction `degrees`, clockwise from twelve o'clock.
Point Polar(double degrees, double distance) {
  const double radians = degrees * kPi / 180.0;
  return {0.5 + distance * std::sin(radians), 0.5 - distance * std::cos(radians)};
}

double Distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Inside a line of `width` from a to b with flat ends.
bool OnSegment(Point p, Point a, Point b, double width) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length = std::hypot(dx, dy);
  const double along = ((p.x - a.x) * dx + (p.y - a.y) * dy) / length;
  const double across = std::abs((p.x - a.x) * dy - (p.y - a.y) * dx) / length;
  return along >= 0 && along <= length && across <= width / 2;
}

// The colour of the topmost shape at `p` in the unit square, painted in the resource's order.
std::optional<Rgb> ColourAt(Point p) {
  const Point centre{0.5, 0.5};
  std::optional<Rgb> colour;
  if (Distance(p, centre) <= ic::kBezelRadius) colour = Of(ic::kBezel);
  for (int i = 0; i < ic::kTickCount; ++i) {
    const double angle = 360.0 * i / ic::kTickCount;
    if (OnSegment(p, Polar(angle, ic::kTickInner), Polar(angle, ic::kTickOuter), ic::kTickWidth)) {
      colour = Of(ic::kTick);
      break;
    }
  }
  if (Distance(p, centre) <= ic::kKnobRadius) {
    // Lit from the upper left: light at the focus, shade a little beyond the knob's edge.
    const double t = std::clamp(Distance(p, Polar(-45.0, ic::kKnobRadius * 0.6)) / (ic::kKnobRadius * 1.8), 0.0, 1.0);
    const Rgb light = Of(ic::kKnobLight), shade = Of(ic::kKnobShade);
    colour = Rgb{light.r + (shade.r - light.r) * t, light.g + (shade.g - light.g) * t, light.b + (shade.b - light.b) * t};
  }
  if (Distance(p, Polar(ic::kDimpleAngle, ic::kDimpleDistance)) <= ic::kDimpleRadius) colour = Of(ic::kDimple);
  return colour;
}

}  // namespace

std::vector<std::uint32_t> DrawProgramIcon(int size) {
  if (size <= 0) return {};
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      Rgb sum{0, 0, 0};
      int covered = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const Point p{(x + (sx + 0.5) / kSamples) / size, (y + (sy + 0.5) / kSamples) / size};
          if (const std::optional<Rgb> c = ColourAt(p)) {
            sum.r += c->r, sum.g += c->g, sum.b += c->b;
            ++covered;
          }
        }
      }
      constexpr double kAll = kSamples * kSamples;
      const auto channel = [](double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 255.0))); };
      pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)] =
          channel(255.0 * covered / kAll) << 24 | channel(sum.r / kAll) << 16 | channel(sum.g / kAll) << 8 |
          channel(sum.b / kAll);
    }
  }
  return pixels;
}

}  // namespace tavro
