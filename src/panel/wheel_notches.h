#pragma once
// Turns wheel deltas into whole notches. A smooth wheel (touchpad, free-spinning wheel) reports
// small deltas that must add up to a notch before the panel steps; a turn back the other way
// starts afresh rather than first paying off what was left of the old direction.

namespace tavro {

// A wheel notch as Qt and most platforms count it, in eighths of a degree.
inline constexpr int kWheelNotch = 120;

class WheelNotches {
 public:
  // Whole notches in `angleDelta` and what was left over before; positive away from the operator.
  int Add(int angleDelta) {
    if ((m_remainder > 0 && angleDelta < 0) || (m_remainder < 0 && angleDelta > 0)) m_remainder = 0;
    m_remainder += angleDelta;
    const int notches = m_remainder / kWheelNotch;
    m_remainder %= kWheelNotch;
    return notches;
  }
  void Reset() { m_remainder = 0; }

 private:
  int m_remainder = 0;  // eighths of a degree not yet making a notch
};

}  // namespace tavro
