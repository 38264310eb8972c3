#include "qt/program_icon.h"

#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>
#include <QtMath>

#include <cmath>

#include "resources/icon128.h"

namespace tavro {
namespace {

namespace ic = icon128;

QColor ToQColor(const ic::Colour& c) { return QColor(c.red, c.green, c.blue); }

// A point at `distance` from the centre in direction `degrees`, clockwise from twelve o'clock.
QPointF Polar(double degrees, double distance) {
  const double radians = qDegreesToRadians(degrees);
  return QPointF(0.5 + distance * std::sin(radians), 0.5 - distance * std::cos(radians));
}

QPixmap DrawDial(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size, size);  // everything below is in the unit square of the resource
  const QPointF centre(0.5, 0.5);

  painter.setPen(Qt::NoPen);
  painter.setBrush(ToQColor(ic::kBezel));
  painter.drawEllipse(centre, ic::kBezelRadius, ic::kBezelRadius);

  QPen tick(ToQColor(ic::kTick), ic::kTickWidth, Qt::SolidLine, Qt::FlatCap);
  painter.setPen(tick);
  for (int i = 0; i < ic::kTickCount; ++i) {
    const double angle = 360.0 * i / ic::kTickCount;
    painter.drawLine(Polar(angle, ic::kTickInner), Polar(angle, ic::kTickOuter));
  }

  QRadialGradient light(Polar(-45.0, ic::kKnobRadius * 0.6), ic::kKnobRadius * 1.8);
  light.setColorAt(0.0, ToQColor(ic::kKnobLight));
  light.setColorAt(1.0, ToQColor(ic::kKnobShade));
  painter.setPen(Qt::NoPen);
  painter.setBrush(light);
  painter.drawEllipse(centre, ic::kKnobRadius, ic::kKnobRadius);

  painter.setBrush(ToQColor(ic::kDimple));
  painter.drawEllipse(Polar(ic::kDimpleAngle, ic::kDimpleDistance), ic::kDimpleRadius, ic::kDimpleRadius);
  return pixmap;
}

}  // namespace

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : ic::kSizes) icon.addPixmap(DrawDial(size));
  return icon;
}

}  // namespace tavro
