/*
 * Turns pointer movement around a circle into whole tuning steps and a rotating mark. A press on
 * the ring records the starting angle; each later move adds its angle difference to a running
 * remainder, from which complete steps are taken and passed to the owner. Keyboard steps skip the
 * angle work but share the same grid snapping and mark rotation.
 */
#include "panel/jog_dial.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavro {

namespace {

constexpr double kPi = std::numbers::pi;

struct Centre {
  int cx, cy, radius;
};

Centre CentreOf(const ClientRect& r) {
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2, std::min(w, h) / 2 - 10};
}

// Widened to 64 bits before squaring, so large offsets do not overflow int.
std::int64_t SquaredDistance(int x, int y, int cx, int cy) {
  const std::int64_t dx = x - cx;
  const std::int64_t dy = y - cy;
  return dx * dx + dy * dy;
}

}  // namespace

DialGeometry CJogDialCtrl::Geometry() const {
  const Centre c = CentreOf(m_rect);
  DialGeometry g;
  g.cx = c.cx;
  g.cy = c.cy;
  g.radius = c.radius;
  g.centreRadius = c.radius / 3;
  const int orbit = static_cast<int>(c.radius * 0.75);
  // The mark angle grows clockwise because client y grows downward, the reverse of PointerAngle.
  g.markX = c.cx + static_cast<int>(std::cos(m_markAngle) * orbit);
  g.markY = c.cy + static_cast<int>(std::sin(m_markAngle) * orbit);
  return g;
}

Angle10thDeg CJogDialCtrl::PointerAngle(int x, int y) const {
  const Centre c = CentreOf(m_rect);
  const int dx = x - c.cx;
  const int dy = c.cy - y;  // up is positive
  double theta = std::atan2(static_cast<double>(dy), static_cast<double>(dx));
  if (theta < 0) theta += 2 * kPi;
  const auto a = static_cast<Angle10thDeg>(theta * 180 / kPi * 10);
  // A tiny negative angle plus a full turn can round to 3600, which the clamp brings back to 3599.
  return std::clamp(a, 0, 3599);
}

DialPress CJogDialCtrl::OnLeftButtonDown(int x, int y) {
  const Centre c = CentreOf(m_rect);
  const std::int64_t d2 = SquaredDistance(x, y, c.cx, c.cy);
  const std::int64_t r2 = static_cast<std::int64_t>(c.radius) * c.radius;
  // Squares are compared to avoid a root; a ninth of the squared radius is a third of the radius,
  // as in centreRadius.
  if (d2 <= r2 / 9) {
    m_owner.StartRepeat(MouseButton::Left);
    return DialPress::Repeat;
  }
  if (d2 > r2) return DialPress::Nothing;
  m_owner.StopScanForTuning();
  m_dragging = true;
  m_lastAngle = PointerAngle(x, y);
  m_accum = 0;
  return DialPress::DragStarted;
}

bool CJogDialCtrl::OnRightButtonDown(int x, int y) {
  const Centre c = CentreOf(m_rect);
  const std::int64_t r2 = static_cast<std::int64_t>(c.radius) * c.radius;
  if (SquaredDistance(x, y, c.cx, c.cy) > r2 / 4) return false;
  m_owner.StartRepeat(MouseButton::Right);
  return true;
}

bool CJogDialCtrl::OnMouseMove(int x, int y, bool insideMainWindow) {
  if (!m_dragging) return false;
  if (!m_followOutside && !insideMainWindow) {
    m_dragging = false;
    return false;
  }
  m_owner.SetStepSourceDial();
  const Angle10thDeg a = PointerAngle(x, y);
  int d = a - m_lastAngle;
  // Takes the shorter way round: from 3590 to 10 the difference is -3580, corrected to 20.
  if (d > 1800) d -= 3600;
  if (d < -1800) d += 3600;
  if (d == 0) return false;

  m_accum -= d;  // counterclockwise is positive in d, clockwise tunes up
  TurnMarkRadians((-d / 10.0) * kPi / 180);
  const int perStep = std::max(m_anglePerStep, 1);
  const int steps = m_accum / perStep;
  m_lastDragSteps = steps;
  if (steps != 0) {
    // Keeps the part step for the next move: at 10 per step, 25 gives two steps and leaves 5.
    m_accum %= perStep;
    const Freq10Hz next = StepFrom(m_freq, steps);
    m_freq = next;
    m_owner.TuneFromDial(next);
  }
  m_lastAngle = a;
  return true;
}

bool CJogDialCtrl::OnLeftButtonUp() {
  if (!m_dragging) return false;
  m_dragging = false;
  return true;
}

// The mark turns by the full request even when the frequency is clamped at a range end.
void CJogDialCtrl::TuneBySteps(int steps) {
  if (steps == 0) return;
  m_owner.StopScanForTuning();
  m_owner.SetStepSourceDial();
  TurnMark(steps * std::max(m_anglePerStep, 1));
  const Freq10Hz next = StepFrom(m_freq, steps);
  m_freq = next;
  m_owner.TuneFromDial(next);
}

Freq10Hz CJogDialCtrl::StepFrom(Freq10Hz freq, int steps) const {
  // At least 1, since it divides below.
  const Freq10Hz g = std::max<Freq10Hz>(m_owner.DialStep10Hz(), 1);
  const Freq10Hz s = freq + steps * g;
  // Onto the step grid: turning down from an off-grid value lands on the grid point below.
  return ClampFreq10Hz(s - s % g);
}

void CJogDialCtrl::TurnMark(Angle10thDeg tenths) { TurnMarkRadians((tenths / 10.0) * kPi / 180); }

void CJogDialCtrl::TurnMarkRadians(double radians) {
  m_markAngle += radians;
  // One correction is enough for turns of up to a full circle.
  if (m_markAngle > kPi) m_markAngle -= 2 * kPi;
  if (m_markAngle < -kPi) m_markAngle += 2 * kPi;
}

}  // namespace tavro
