#pragma once
// The jog dial's arithmetic: its geometry in client pixels, the pointer angle, turning by drag
// with the wrap at the right of the centre, snapping to the step grid, the knob mark, and the
// hit areas of the centre circle. A view feeds it client points and draws what it says; a test
// feeds it points without any window.

#include "panel/panel_types.h"

namespace tavro {

// What the dial needs of the panel that owns it.
class IJogDialOwner {
 public:
  virtual ~IJogDialOwner() = default;
  virtual Freq10Hz DialStep10Hz() const = 0;
  virtual void SetStepSourceDial() = 0;
  // Makes `freq` the panel frequency and shows it (the dial is repainted).
  virtual void TuneFromDial(Freq10Hz freq) = 0;
  // A Down (left) or Up (right) press with auto-repeat until the button is released.
  virtual void StartRepeat(MouseButton button) = 0;
  // Stops the memory scan if it is running.
  virtual void StopScanForTuning() = 0;
};

struct ClientRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// Everything a painter needs, in client pixels.
struct DialGeometry {
  int cx = 0, cy = 0;
  int radius = 0;        // the knob
  int centreRadius = 0;  // the Down/Up circle in the middle
  int markX = 0, markY = 0;
  static constexpr int kMarkRadius = 8;
};

// Colours of the drawing, as RGB.
struct DialColours {
  static constexpr unsigned kPen = 0x787878;       // 120,120,120, 2 px wide
  static constexpr int kPenWidth = 2;
  static constexpr unsigned kKnob = 0xF0F0F0;      // 240,240,240
  static constexpr unsigned kMark = 0x646464;      // 100,100,100
};

// What a left press did.
enum class DialPress { Nothing, Repeat, DragStarted };

class CJogDialCtrl {
 public:
  static constexpr double kInitialMarkAngle = -1.5707963267948966;  // the mark at the top

  explicit CJogDialCtrl(IJogDialOwner& owner) : m_owner(owner) {}

  void SetClientRect(const ClientRect& rect) { m_rect = rect; }
  const ClientRect& Rect() const { return m_rect; }
  DialGeometry Geometry() const;

  // Pointer angle of a client point: 0 to the right of the centre, growing counterclockwise on
  // screen, 0..3599 tenths of a degree.
  Angle10thDeg PointerAngle(int x, int y) const;

  // Mouse events at client points. A left press in the centre circle asks for a Down repeat; on
  // the ring it starts a drag (the view captures the mouse and takes the focus).
  DialPress OnLeftButtonDown(int x, int y);
  // True when it asked for an Up repeat (within half the radius).
  bool OnRightButtonDown(int x, int y);
  // While dragging. `insideMainWindow` tells whether the pointer's screen position lies in the
  // main window. Returns true when the dial must be repainted; a drag ended by leaving the
  // window is seen in Dragging() (the view then releases the mouse).
  bool OnMouseMove(int x, int y, bool insideMainWindow);
  // Returns true when a drag ended (the view releases the mouse).
  bool OnLeftButtonUp();

  // Keyboard tuning: `steps` Dial steps up (positive) or down, as a drag of that many steps
  // would, with the mark turning along.
  void TuneBySteps(int steps);

  // Turns the knob mark by `tenths` (clockwise positive), wrapped into -pi..pi.
  void TurnMark(Angle10thDeg tenths);

  // What the owner sets: its frequency (the dial's working copy, from which a drag steps), the
  // rotation per step, whether a drag follows the pointer out of the main window, and the mark.
  Freq10Hz Freq() const { return m_freq; }
  void SetFreq(Freq10Hz freq) { m_freq = ClampFreq10Hz(freq); }
  Angle10thDeg AnglePerStep() const { return m_anglePerStep; }
  void SetAnglePerStep(Angle10thDeg tenths) { m_anglePerStep = tenths; }
  bool FollowOutside() const { return m_followOutside; }
  void SetFollowOutside(bool follow) { m_followOutside = follow; }
  // Radians, clockwise on screen positive, -pi..pi.
  double MarkAngle() const { return m_markAngle; }
  void SetMarkAngle(double radians) { m_markAngle = radians; }

  // What the poll cycle reads: a drag is under way, and the steps of the last drag move that
  // changed the angle (positive is up).
  bool Dragging() const { return m_dragging; }
  int LastDragSteps() const { return m_lastDragSteps; }
  // The drag's working state: the pointer angle at the last move and the rotation since the last
  // completed step (clockwise positive).
  Angle10thDeg LastAngle() const { return m_lastAngle; }
  Angle10thDeg Accum() const { return m_accum; }

 private:
  void TurnMarkRadians(double radians);
  Freq10Hz StepFrom(Freq10Hz freq, int steps) const;

  IJogDialOwner& m_owner;
  ClientRect m_rect;
  Freq10Hz m_freq = kStartFreq10Hz;
  bool m_dragging = false;
  double m_markAngle = kInitialMarkAngle;
  Angle10thDeg m_lastAngle = 0;
  Angle10thDeg m_accum = 0;
  Angle10thDeg m_anglePerStep = 10;
  // The dial on its own follows the pointer anywhere; the panel sets it from its option at start-up.
  bool m_followOutside = true;
  int m_lastDragSteps = 0;
};

}  // namespace tavro
